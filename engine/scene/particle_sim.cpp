#include "engine/scene/particle_sim.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMsPerSecond = 1000.0f;
// The longest step: a stall or a long pause between steps does not pour a
// flood of particles out at once.
constexpr float kMaxStepSeconds = 0.25f;
constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;
// Mixes a seed into the generator's state (splitmix64's constants).
constexpr uint64_t kSeedMix = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kOutputMix = 0x2545F4914F6CDD1Dull;
// A quad turned by any angle stays inside a square this much wider.
constexpr float kTurnedQuadReach = 0.7072f;  // half the diagonal of a unit square

csColor4 Mix(const csColor4& a, const csColor4& b, float t) {
  return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
          a.blue + (b.blue - a.blue) * t, a.alpha + (b.alpha - a.alpha) * t};
}

// The curve's value at `t`: linear between keys, flat past the ends.
template <class Value, class Lerp>
Value Evaluate(const csParticleCurve<Value>& curve, float t, Lerp lerp) {
  if (curve.count == 0) return Value{};
  if (t <= curve.keys[0].at) return curve.keys[0].value;
  for (size_t i = 1; i < curve.count; ++i) {
    const auto& a = curve.keys[i - 1];
    const auto& b = curve.keys[i];
    if (t <= b.at) {
      float span = b.at - a.at;
      return span > 0 ? lerp(a.value, b.value, (t - a.at) / span) : b.value;
    }
  }
  return curve.keys[curve.count - 1].value;
}

// Position in a table of kCurveSamples + 1 samples over 0..1.
void TablePlace(float t, int& index, float& frac) {
  float x = std::clamp(t, 0.0f, 1.0f) * csParticleKind::kCurveSamples;
  index = std::min(static_cast<int>(x), csParticleKind::kCurveSamples - 1);
  frac = x - static_cast<float>(index);
}

}  // namespace

// ---- Random numbers -------------------------------------------------------------

void csParticleRandom::Seed(uint64_t seed) {
  state = (seed + 1) * kSeedMix;
  if (state == 0) state = kSeedMix;  // xorshift never leaves zero
}

uint32_t csParticleRandom::Next() {
  // xorshift64*
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return static_cast<uint32_t>((state * kOutputMix) >> 32);
}

// ---- Kinds ------------------------------------------------------------------------

csParticleKind::csParticleKind(csParticleDef d) : def(std::move(d)) {
  auto lerpFloat = [](float a, float b, float t) { return a + (b - a) * t; };
  for (int i = 0; i <= kCurveSamples; ++i) {
    float t = static_cast<float>(i) / kCurveSamples;
    sizes[i] = Evaluate(def.size, t, lerpFloat);
    colors[i] = Evaluate(def.color, t, Mix);
  }
  float widest = 0;
  for (size_t i = 0; i < def.size.count; ++i) widest = std::max(widest, def.size.keys[i].value);
  largestSize = widest * (1.0f + def.sizeVariation);
}

float csParticleKind::SizeAt(float t) const {
  int i;
  float f;
  TablePlace(t, i, f);
  return sizes[i] + (sizes[i + 1] - sizes[i]) * f;
}

csColor4 csParticleKind::ColorAt(float t) const {
  int i;
  float f;
  TablePlace(t, i, f);
  return Mix(colors[i], colors[i + 1], f);
}

// ---- The simulation -------------------------------------------------------------

csParticleSim::csParticleSim(const csParticleKind& kind, uint64_t seed)
    : kind(kind), seed(seed), random(seed) {
  particles.reserve(kind.Def().maxParticles);
}

void csParticleSim::Restart() {
  particles.clear();
  box.StartBoundingBox();
  random.Seed(seed);
  started = false;
  last = 0;
  emitted = 0;
  owed = 0;
}

bool csParticleSim::Step(csTicks now, const csReversibleTransform& emitter) {
  const csParticleDef& def = kind.Def();
  const csVector3 origin = emitter.GetOrigin();
  if (!started) {
    started = true;
    last = now;
    lastOrigin = origin;
    for (uint32_t i = 0; i < def.burst; ++i) Emit(emitter, origin, 0);
    UpdateBox();
    return true;
  }
  // The same frame again, or an earlier time (a caller without the clock):
  // nothing to do.
  if (now <= last) return false;
  const float dt = std::min(static_cast<float>(now - last) / kMsPerSecond, kMaxStepSeconds);
  last = now;

  // The living age, slow down, fall and turn; the dead leave the pool (the
  // last one takes their place: order does not matter here).
  const float keep = def.drag > 0 ? std::exp(-def.drag * dt) : 1.0f;
  const csVector3 fall = def.gravity * dt;
  for (size_t i = 0; i < particles.size();) {
    Particle& p = particles[i];
    p.age += dt;
    if (p.age >= p.life) {
      p = particles.back();
      particles.pop_back();
      continue;
    }
    p.velocity = p.velocity * keep + fall;
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
    ++i;
  }

  // The rate's particles, spread along the emitter's way through the
  // step, each as old as it would be had it been born on time: a moving
  // emitter draws an even trail whatever the frame rate.
  if (def.rate > 0 && (def.duration <= 0 || emitted < def.duration)) {
    const float span = def.duration > 0 ? std::min(dt, def.duration - emitted) : dt;
    const float carried = owed;  // part of a particle owed from before
    owed += def.rate * span;
    const auto count = static_cast<uint32_t>(owed);
    owed -= static_cast<float>(count);
    for (uint32_t k = 0; k < count; ++k) {
      // When in the step particle k is due, one every 1/rate seconds.
      float born = std::min((static_cast<float>(k + 1) - carried) / def.rate, span);
      csVector3 at = lastOrigin + (origin - lastOrigin) * (born / dt);
      Emit(emitter, at, dt - born);
    }
    emitted += span;
  }
  lastOrigin = origin;
  UpdateBox();
  return true;
}

csVector3 csParticleSim::ShapeOffset() {
  const csParticleDef& def = kind.Def();
  switch (def.shape) {
    case csEmitterShape::Point:
      return {};
    case csEmitterShape::Sphere: {
      // Uniform in the ball: a direction, and a distance by the cube root.
      float z = random.Between(-1, 1), phi = random.Between(0, 2 * kPi);
      float r = std::sqrt(std::max(0.0f, 1 - z * z));
      csVector3 dir(r * std::cos(phi), r * std::sin(phi), z);
      return dir * (def.radius * std::cbrt(random.Unit()));
    }
    case csEmitterShape::Box:
      return {def.boxSize.x * (random.Unit() - 0.5f), def.boxSize.y * (random.Unit() - 0.5f),
              def.boxSize.z * (random.Unit() - 0.5f)};
  }
  return {};
}

csVector3 csParticleSim::LaunchDirection() {
  const csParticleDef& def = kind.Def();
  // Uniform over the cap of the sphere within `spread` of the direction.
  float cosSpread = std::cos(def.spread * kDegrees);
  float c = 1 - random.Unit() * (1 - cosSpread);
  float s = std::sqrt(std::max(0.0f, 1 - c * c));
  float phi = random.Between(0, 2 * kPi);
  const csVector3& axis = def.direction;
  // Two unit vectors across the axis.
  csVector3 helper = std::fabs(axis.x) < 0.9f ? csVector3(1, 0, 0) : csVector3(0, 1, 0);
  csVector3 u = csCross(axis, helper);
  u = u / u.Norm();
  csVector3 v = csCross(axis, u);
  return axis * c + u * (s * std::cos(phi)) + v * (s * std::sin(phi));
}

void csParticleSim::Emit(const csReversibleTransform& emitter, const csVector3& origin, float age) {
  const csParticleDef& def = kind.Def();
  if (particles.size() >= def.maxParticles) return;  // the cap: the pool never grows
  const csMatrix3& turn = emitter.GetThis2Other();
  Particle p;
  p.position = origin + turn * ShapeOffset();
  p.velocity = turn * LaunchDirection() * random.Between(def.speedMin, def.speedMax);
  p.life = random.Between(def.lifeMin, def.lifeMax);
  p.spin = random.Between(def.spinMin, def.spinMax) * kDegrees;
  p.angle = random.Between(0, 2 * kPi);
  p.scale = 1 + def.sizeVariation * random.Between(-1, 1);
  p.age = age;
  if (age > 0) {
    if (age >= p.life) return;
    float keep = def.drag > 0 ? std::exp(-def.drag * age) : 1.0f;
    p.velocity = p.velocity * keep + def.gravity * age;
    p.position += p.velocity * age;
    p.angle += p.spin * age;
  }
  particles.push_back(p);
}

void csParticleSim::UpdateBox() {
  box.StartBoundingBox();
  if (particles.empty()) return;
  for (const Particle& p : particles) box.AddBoundingVertex(p.position);
  float reach = kind.LargestSize() * kTurnedQuadReach;
  box = csBox3(box.Min() - csVector3(reach), box.Max() + csVector3(reach));
}
