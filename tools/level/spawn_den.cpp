#include "spawn_den.h"

#include <algorithm>
#include <cmath>

#include "noise.h"
#include "terrain_kit.h"

namespace {

constexpr float kDrop = 0.25f;          // the floor lies this far under the spawn point
constexpr float kFloorRadius = 3.5f;    // flat all round the spawn point
constexpr float kExactFloor = 2.0f;     // exactly level this near the spawn point
constexpr float kWallGrade = 0.62f;     // rise per unit of the walls: about 32 degrees
constexpr float kRampGrade = 0.28f;     // of the channel's floor: about 16 degrees
constexpr float kChannelHalf = 2.8f;    // half the channel floor's width
constexpr float kShoulder = 3.0f;       // where a slope starts, it rounds over this width
constexpr float kBlend = 1.6f;          // creases between the den and the ground round off
constexpr float kWallRoughness = 0.5f;  // bumps on the walls, so they look dug, not turned
constexpr float kRoughScale = 5.0f;
constexpr uint32_t kRoughSeed = 4242;
constexpr float kRimStep = 0.25f;
constexpr float kRimChange = 0.15f;  // the ground counts as untouched below this change
constexpr float kMaxRim = 60.0f;

// 0 up to 0, then rising at slope 1 after a rounded shoulder.
float Ramp(float d) {
  if (d <= 0) return 0;
  if (d < kShoulder) return d * d / (2 * kShoulder);
  return d - kShoulder / 2;
}

// Polynomial smooth minimum and maximum: equal to min/max away from the
// crease, rounded within k of it.
float SmoothMin(float a, float b, float k) {
  float h = std::max(k - std::fabs(a - b), 0.0f) / k;
  return std::min(a, b) - h * h * k * 0.25f;
}
float SmoothMax(float a, float b, float k) { return -SmoothMin(-a, -b, k); }

// v held between lo and hi, the corners rounded by up to kBlend but never by
// more than half the gap, so that where lo meets hi the result is exact.
float SmoothClamp(float v, float lo, float hi) {
  const float k = std::min(kBlend, 0.5f * (hi - lo));
  if (k < 1e-4f) return std::clamp(v, lo, hi);
  return SmoothMax(SmoothMin(v, hi, k), lo, k);
}

}  // namespace

SpawnDen::SpawnDen(const csVector3& spawn, const csVector2& toward) : spawn(spawn) {
  csVector2 d(toward.x - spawn.x, toward.y - spawn.z);
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  exit = len > 0 ? csVector2(d.x / len, d.y / len) : csVector2(1, 0);
}

float SpawnDen::Floor() const { return spawn.y - kDrop; }

float SpawnDen::Shape(float x, float z, float natural) const {
  const float dx = x - spawn.x, dz = z - spawn.z;
  const float dist = std::sqrt(dx * dx + dz * dz);
  const float along = dx * exit.x + dz * exit.y;  // towards the channel's mouth
  const float across = std::fabs(dz * exit.x - dx * exit.y);
  const float floor = Floor();

  // The highest the ground may be: a bowl, and a channel cut out of it.
  const float bowl = kWallGrade * Ramp(dist - kFloorRadius);
  const float channel = kRampGrade * Ramp(along - kFloorRadius) +
                        kWallGrade * (Ramp(across - kChannelHalf) + Ramp(-along - kFloorRadius));
  const float rough = kWallRoughness * Fbm2(x / kRoughScale, z / kRoughScale, 2, kRoughSeed) *
                      SmoothStep(0, kShoulder, dist - kFloorRadius);
  // Both are 0 on the floor: rounding their crease by no more than the larger keeps
  // the result from dipping below the floor.
  const float blend = std::min(kBlend, std::max(bowl, channel));
  const float walls = blend < 1e-4f ? std::min(bowl, channel) : SmoothMin(bowl, channel, blend);
  const float ceiling = floor + walls + rough;
  // The lowest: a mound falling away at the walls' slope.
  const float ground = floor - kWallGrade * Ramp(dist - kFloorRadius) - rough;

  const float h = SmoothClamp(natural, ground, std::max(ceiling, ground));
  // The rounding may lift or sink the floor a little; right at the spawn it is exact.
  return floor + (h - floor) * SmoothStep(kExactFloor, kFloorRadius, dist);
}

csVector2 SpawnDen::Rim(float turn, const std::function<float(float, float)>& natural) const {
  const float c = std::cos(turn), s = std::sin(turn);
  const csVector2 dir(exit.x * c - exit.y * s, exit.x * s + exit.y * c);
  for (float r = kFloorRadius; r < kMaxRim; r += kRimStep) {
    const float x = spawn.x + dir.x * r, z = spawn.z + dir.y * r;
    if (Change(x, z, natural(x, z)) < kRimChange) return {x, z};
  }
  return {spawn.x + dir.x * kMaxRim, spawn.z + dir.y * kMaxRim};
}

float SpawnDen::FloorShare(float x, float z) const {
  const float dist = std::hypot(x - spawn.x, z - spawn.z);
  return 1 - SmoothStep(kFloorRadius, kFloorRadius + kShoulder, dist);
}
