// The particles of one system: born at the emitter, moved by the virtual
// clock, dying of age. They live in world space, so an emitter that moves
// leaves them behind. The pool is allocated once, to the system's cap; a
// step allocates nothing. Engine-internal.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/api/clock.h"
#include "engine/scene/particle_def.h"

// A small, fast generator of its own, seeded per system, so that particles
// never disturb (nor are disturbed by) anyone's use of rand().
class csParticleRandom {
 public:
  explicit csParticleRandom(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t Next();
  // Uniform in [0, 1).
  float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
  float Between(float lo, float hi) { return lo + (hi - lo) * Unit(); }

 private:
  uint64_t state = 1;
};

// A factory's definition with its curves sampled for quick look-ups.
class csParticleKind {
 public:
  static constexpr int kCurveSamples = 64;

  explicit csParticleKind(csParticleDef def);
  const csParticleDef& Def() const { return def; }
  // Width and colour at `t`, 0 at birth to 1 at death.
  float SizeAt(float t) const;
  csColor4 ColorAt(float t) const;
  // The widest any particle of this kind gets.
  float LargestSize() const { return largestSize; }

 private:
  csParticleDef def;
  std::array<float, kCurveSamples + 1> sizes{};
  std::array<csColor4, kCurveSamples + 1> colors{};
  float largestSize = 0;
};

class csParticleSim {
 public:
  struct Particle {
    csVector3 position, velocity;  // world
    float age, life;               // seconds
    float angle, spin;             // radians, radians a second
    float scale;                   // the particle's own size factor
  };

  csParticleSim(const csParticleKind& kind, uint64_t seed);

  // Starts clean: no particles, the emitter from its beginning, the random
  // sequence from the seed.
  void Restart();
  // Runs the system up to `now` (virtual clock milliseconds) with the
  // emitter placed at `emitter` (the mesh's transform). The first step
  // after a start only fires the burst. A step never runs longer than a
  // quarter second, so a long pause cannot flood anything. False when
  // nothing changed (no time passed).
  bool Step(csTicks now, const csReversibleTransform& emitter);

  size_t Count() const { return particles.size(); }
  const Particle& Get(size_t i) const { return particles[i]; }
  // Where every particle is, grown by the widest a particle can be; empty
  // without particles.
  const csBox3& WorldBox() const { return box; }
  const csParticleKind& Kind() const { return kind; }

 private:
  // Adds a particle born at `origin` (world) with the emitter turned as
  // `emitter`, `age` seconds ago. Nothing when the pool is full.
  void Emit(const csReversibleTransform& emitter, const csVector3& origin, float age);
  csVector3 ShapeOffset();
  csVector3 LaunchDirection();
  void UpdateBox();

  const csParticleKind& kind;
  uint64_t seed;
  csParticleRandom random;
  std::vector<Particle> particles;  // capacity: the cap, never more
  csBox3 box;
  bool started = false;
  csTicks last = 0;
  float emitted = 0;     // seconds the rate has run
  float owed = 0;        // fraction of a particle the rate owes
  csVector3 lastOrigin;  // the emitter at the previous step
};
