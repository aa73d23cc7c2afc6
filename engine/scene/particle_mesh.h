// The particle mesh kind: a factory per system a particle file defines, and
// meshes, each one running system drawn as camera-facing quads (one render
// piece, so one draw call). Engine-internal: others use
// engine/api/particles.h.
#pragma once

#include <string>
#include <vector>

#include "engine/api/particles.h"
#include "engine/scene/particle_sim.h"
#include "engine/scene/render_mesh.h"

class csParticleFactory : public scfImplementation<csParticleFactory, iParticleSystemFactory> {
 public:
  // `texture` may be null: the quads are then plain.
  csParticleFactory(csParticleDef def, csRef<iImage> texture);

  const char* GetName() const override { return kind.Def().name.c_str(); }
  csPtr<iMeshObject> NewInstance() override;
  size_t GetMaxParticles() const override { return kind.Def().maxParticles; }

  const csParticleKind& Kind() const { return kind; }
  const csRenderMaterial& Material() const { return material; }

 private:
  csParticleKind kind;
  csRenderMaterial material;
  // Meshes made so far: each gets its own seed, the same in every run.
  uint64_t made = 0;
};

class csParticleMesh : public scfImplementation<csParticleMesh, iMeshObject, iParticleSystemState> {
 public:
  csParticleMesh(csParticleFactory* factory, uint64_t seed);

  // iMeshObject. The geometry is the particles as they were at the last
  // step, in the mesh's own coordinates as it stood then.
  csBox3 GetObjectBoundingBox() override { return localBox; }
  const std::vector<csRenderMesh>& GetRenderMeshes() override;
  uint32_t GetGeometryVersion() const override { return version; }
  // Steps the particles to `now`; the engine calls it every frame for
  // visible meshes, the renderer again before drawing (then only a move of
  // the mesh since is caught up with).
  void NextFrame(csTicks now, iMovable* movable) override;

  // iParticleSystemState
  const char* GetFactoryName() const override { return factory->GetName(); }
  size_t GetParticleCount() const override { return sim.Count(); }
  size_t GetMaxParticles() const override { return factory->GetMaxParticles(); }
  csVector3 GetParticlePosition(size_t index) const override;
  void Restart() override;

 private:
  // Writes the live particles into the render piece: four corners each.
  void Build();
  void Changed();

  csRef<csParticleFactory> factory;
  csParticleSim sim;
  std::vector<csRenderMesh> pieces;  // one, its buffers sized to the cap once
  size_t indexedQuads = 0;           // quads whose indices the piece holds
  csReversibleTransform placed;      // the mesh's transform at the last step
  csBox3 localBox;
  uint32_t version = 1;
  uint32_t builtVersion = 0;
};
