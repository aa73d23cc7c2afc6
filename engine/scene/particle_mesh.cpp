/*
 * Draws a running particle simulation as camera-facing quads. NextFrame steps the simulation and,
 * when the particles or the mesh's transform changed, stores the transform, refits the local box
 * and raises `version`. GetRenderMeshes rebuilds the buffers only when `builtVersion` differs from
 * it, so frames without a change cost no rebuild. A factory gives its meshes their kind and
 * material, and a seed made from its name and a running count.
 */
#include "engine/scene/particle_mesh.h"

#include <cmath>

namespace {

constexpr size_t kCornersPerQuad = 4;
constexpr size_t kIndicesPerQuad = 6;
// A quad's corners, counter-clockwise seen from the eye: (right, up) and
// the texture coordinates there.
constexpr float kCorners[kCornersPerQuad][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
constexpr uint32_t kQuadIndices[kIndicesPerQuad] = {0, 1, 2, 0, 2, 3};
// Spreads the seeds of a factory's meshes apart (the golden ratio's bits).
constexpr uint64_t kSeedStep = 0x9E3779B97F4A7C15ull;
// FNV-1a: a factory's name gives the same seed on every machine.
constexpr uint64_t kFnvBasis = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

uint64_t NameSeed(const std::string& name) {
  uint64_t h = kFnvBasis;
  // As unsigned char, bytes above 127 are not sign-extended, so the hash does not depend on
  // whether char is signed.
  for (unsigned char c : name) h = (h ^ c) * kFnvPrime;
  return h;
}

// Compares exactly: a change in any element, however small, counts as a move and makes NextFrame
// refresh the geometry.
bool SameTransform(const csReversibleTransform& a, const csReversibleTransform& b) {
  const csMatrix3& m = a.GetThis2Other();
  const csMatrix3& n = b.GetThis2Other();
  return a.GetOrigin() == b.GetOrigin() && m.m11 == n.m11 && m.m12 == n.m12 && m.m13 == n.m13 &&
         m.m21 == n.m21 && m.m22 == n.m22 && m.m23 == n.m23 && m.m31 == n.m31 && m.m32 == n.m32 &&
         m.m33 == n.m33;
}

// A world box seen from the mesh's own frame: the box around its corners.
csBox3 ToLocal(const csBox3& world, const csReversibleTransform& t) {
  csBox3 local;
  if (world.Empty()) return local;
  // Each bit picks max or min on one axis: corner 5 is 101 in binary, so max x, min y and max z.
  for (int corner = 0; corner < 8; ++corner) {
    csVector3 p((corner & 1) ? world.Max().x : world.Min().x,
                (corner & 2) ? world.Max().y : world.Min().y,
                (corner & 4) ? world.Max().z : world.Min().z);
    local.AddBoundingVertex(t.Other2This(p));
  }
  return local;
}

}  // namespace

// ---- Factory ------------------------------------------------------------------------

csParticleFactory::csParticleFactory(csParticleDef def, csRef<iImage> texture)
    : kind(std::move(def)) {
  material.texture = texture;
  material.baseColor = csColor4(1, 1, 1, 1);
  material.specular = 0;
  material.unlit = true;
  material.twoSided = true;
  material.blend = kind.Def().blend;
}

csPtr<iMeshObject> csParticleFactory::NewInstance() {
  // The first mesh gets the name's hash itself, the second that plus kSeedStep; unsigned overflow
  // simply wraps.
  uint64_t seed = NameSeed(kind.Def().name) + kSeedStep * made++;
  return csPtr<iMeshObject>(new csParticleMesh(this, seed));
}

// ---- Mesh -----------------------------------------------------------------------------

csParticleMesh::csParticleMesh(csParticleFactory* f, uint64_t seed)
    : factory(f), sim(f->Kind(), seed) {
  csRenderMesh piece;
  piece.material = factory->Material();
  piece.billboards = true;
  const size_t cap = factory->GetMaxParticles();
  piece.vertices.reserve(cap * kCornersPerQuad);
  piece.indices.reserve(cap * kIndicesPerQuad);
  pieces.push_back(std::move(piece));
}

void csParticleMesh::NextFrame(csTicks now, iMovable* movable) {
  static const csReversibleTransform kNowhere;
  const csReversibleTransform& t = movable ? movable->GetTransform() : kNowhere;
  bool stepped = sim.Step(now, t);
  // Particle positions are in world space but vertices in the mesh's frame, so a move alone also
  // calls for new geometry.
  bool moved = !SameTransform(t, placed);
  if (!stepped && !moved) return;
  placed = t;
  localBox = ToLocal(sim.WorldBox(), placed);
  Changed();
}

void csParticleMesh::Changed() { ++version; }

void csParticleMesh::Restart() {
  sim.Restart();
  // Empties the box, so that the extent of the old particles is not reported until the next step.
  localBox.StartBoundingBox();
  Changed();
}

csVector3 csParticleMesh::GetParticlePosition(size_t index) const {
  return index < sim.Count() ? sim.Get(index).position : csVector3();
}

const std::vector<csRenderMesh>& csParticleMesh::GetRenderMeshes() {
  // `version` starts at 1 and `builtVersion` at 0, so the first call builds.
  if (builtVersion != version) Build();
  return pieces;
}

void csParticleMesh::Build() {
  builtVersion = version;
  csRenderMesh& piece = pieces.front();
  const csParticleKind& kind = sim.Kind();
  const size_t count = sim.Count();
  // Within the capacity reserved for the cap: no allocation.
  piece.vertices.resize(count * kCornersPerQuad);
  piece.indices.resize(count * kIndicesPerQuad);
  // Indices depend only on the quad's number, so just the quads added since the last build are
  // written. Quad 2 starts at vertex 8 and gets 8, 9, 10, 8, 10, 11.
  for (size_t q = indexedQuads; q < count; ++q) {
    const auto base = static_cast<uint32_t>(q * kCornersPerQuad);
    for (size_t k = 0; k < kIndicesPerQuad; ++k)
      piece.indices[q * kIndicesPerQuad + k] = base + kQuadIndices[k];
  }
  // This may also go down: resize has then cut those indices off, and they must be written again
  // when the count grows.
  indexedQuads = count;

  for (size_t i = 0; i < count; ++i) {
    const csParticleSim::Particle& p = sim.Get(i);
    const float t = p.age / p.life;
    const float half = 0.5f * kind.SizeAt(t) * p.scale;
    const csColor4 color = kind.ColorAt(t);
    const csVector3 centre = placed.Other2This(p.position);
    // With size 0.2, scale 1 and angle 0, `c` is 0.1 and `s` is 0, so corner (1, -1) is offset by
    // (0.1, -0.1) and has uv (1, 0).
    const float c = std::cos(p.angle) * half, s = std::sin(p.angle) * half;
    csRenderVertex* v = &piece.vertices[i * kCornersPerQuad];
    for (size_t k = 0; k < kCornersPerQuad; ++k) {
      const float x = kCorners[k][0], y = kCorners[k][1];
      v[k].position = centre;
      // The corner's offset along the view's right and up, turned by the
      // particle's angle; the renderer adds it in view space.
      v[k].normal = csVector3(c * x - s * y, s * x + c * y, 0);
      v[k].uv = csVector2((x + 1) * 0.5f, (y + 1) * 0.5f);
      v[k].color = color;
    }
  }
}
