// What a particle file says about one particle system factory, checked and
// clamped by the reader (particle_reader.h). Engine-internal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/api/scene.h"
#include "engine/scene/render_mesh.h"

enum class csEmitterShape : uint8_t { Point, Sphere, Box };

// A curve over a particle's life: up to kMaxKeys (time, value) keys with
// time running 0..1 from birth to death, ascending; linear in between and
// flat past the ends.
template <class Value>
struct csParticleCurve {
  static constexpr size_t kMaxKeys = 8;
  struct Key {
    float at = 0;
    Value value{};
  };
  std::array<Key, kMaxKeys> keys{};
  size_t count = 0;
};

struct csParticleDef {
  std::string name;
  // The VFS path of the texture; empty for none.
  std::string texture;
  int line = 0;  // where the file defines it
  csBlendMode blend = csBlendMode::Alpha;
  uint32_t maxParticles = 100;

  // The emitter, in the mesh's own frame: where particles are born.
  csEmitterShape shape = csEmitterShape::Point;
  float radius = 0;    // sphere
  csVector3 boxSize;   // box: full size along each axis
  uint32_t burst = 0;  // particles at the start
  float rate = 0;      // particles a second after that
  float duration = 0;  // seconds the rate lasts; 0: for as long as the mesh is shown

  // Each particle at birth.
  float lifeMin = 1, lifeMax = 1;    // seconds
  float speedMin = 0, speedMax = 0;  // units a second
  csVector3 direction{0, 1, 0};      // mesh's own frame, unit length
  float spread = 180;                // degrees off the direction, at most
  float spinMin = 0, spinMax = 0;    // degrees a second
  float sizeVariation = 0;           // each particle's size times 1 ± this, at most

  // Motion, in world space.
  csVector3 gravity;  // units a second squared
  float drag = 0;     // share of the speed lost a second (exponential)

  // Over each particle's life: the quad's width, and its colour (multiplies
  // the texture).
  csParticleCurve<float> size;
  csParticleCurve<csColor4> color;
};
