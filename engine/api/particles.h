// Particle systems: glowing projectiles, explosions, acid. A particle file of
// the data set (XML, data/README.particles.md) defines factories by name;
// each factory makes particle meshes that emit in world space (a moving
// mesh leaves a trail), run on the virtual clock and draw as camera-facing
// quads.
//
//   csRef<iParticleFile> file(csLoadParticleFile(reg, "/this/model/fire"));
//   iParticleSystemFactory* factory = file ? file->FindFactory("partSphere") : nullptr;
//   csRef<iMeshObject> object(factory->NewInstance());
//   csRef<iMeshWrapper> mesh(engine->CreateMeshWrapper(object, "shot", sector, pos));
//
// The engine advances every visible particle mesh that stands in a sector
// once a frame, before the view is drawn (iEngine::AdvanceParticles); hiding
// the mesh stops it, and showing it again starts it afresh.
#pragma once

#include <cstddef>

#include "engine/api/objreg.h"
#include "engine/api/scene.h"

// The state of one particle mesh, offered by its mesh object.
struct iParticleSystemState : public virtual iBase {
  SCF_INTERFACE(iParticleSystemState, 1, 0, 0)
  // The name of the factory it was made from.
  virtual const char* GetFactoryName() const = 0;
  // Particles alive after the last step.
  virtual size_t GetParticleCount() const = 0;
  // The most particles it will ever have alive at once.
  virtual size_t GetMaxParticles() const = 0;
  // The world position of live particle `index` (below GetParticleCount).
  virtual csVector3 GetParticlePosition(size_t index) const = 0;
  // Starts clean: no particles, the emitter from its beginning (a burst
  // fires again at the next step), the same random sequence as a new mesh.
  virtual void Restart() = 0;
};

// A particle system as a file defines it: makes any number of meshes.
struct iParticleSystemFactory : public virtual iBase {
  SCF_INTERFACE(iParticleSystemFactory, 1, 0, 0)
  virtual const char* GetName() const = 0;
  // A new particle mesh object (it offers iParticleSystemState), with no
  // particles until its first step.
  virtual csPtr<iMeshObject> NewInstance() = 0;
  virtual size_t GetMaxParticles() const = 0;
};

// The factories one particle file defines, in the file's order.
struct iParticleFile : public virtual iBase {
  SCF_INTERFACE(iParticleFile, 1, 0, 0)
  // The VFS path it was loaded from.
  virtual const char* GetFileName() const = 0;
  virtual size_t GetFactoryCount() const = 0;
  virtual iParticleSystemFactory* GetFactory(size_t index) const = 0;
  // The factory of that name; null when the file defines none.
  virtual iParticleSystemFactory* FindFactory(const char* name) const = 0;
};

// Loads the particle file at the VFS path `path`. Null after an error
// report (naming the file, and the line where there is one) when the file
// cannot be read, is not well-formed XML, is not a particle file or defines
// no usable factory. A factory with a value that is not a number (NaN, inf,
// text) is refused and the others still load; values out of their range are
// clamped with a warning; a texture that cannot be read is a warning and
// its particles are drawn as plain soft discs.
csPtr<iParticleFile> csLoadParticleFile(iObjectRegistry* reg, const char* path);

// The reporter message id of particle file problems.
inline constexpr const char* kParticleMsgId = "crystalspace.mesh.particles";
