/*
 * Picks points by rejection: a random candidate stays only if it clears the points already taken
 * and passes the caller's test. The shared list carries spacing over from one call to the next, so
 * earlier calls claim ground first.
 */
#include "scatter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kTriesPerPoint = 60;
}

std::vector<csVector2> Scatter(LevelRng& rng, const ScatterArea& area, int count, float spacing,
                               const std::function<bool(float, float)>& ok,
                               std::vector<csVector2>& taken) {
  std::vector<csVector2> placed;
  for (int tries = 0; tries < count * kTriesPerPoint && static_cast<int>(placed.size()) < count;
       ++tries) {
    float x = rng.Range(area.minX, area.maxX), z = rng.Range(area.minZ, area.maxZ);
    bool clear = std::none_of(taken.begin(), taken.end(), [&](const csVector2& p) {
      return (p.x - x) * (p.x - x) + (p.y - z) * (p.y - z) < spacing * spacing;
    });
    if (!clear || !ok(x, z)) continue;
    placed.emplace_back(x, z);
    taken.emplace_back(x, z);
  }
  return placed;
}

float DistanceToSegment(float x, float z, const csVector2& a, const csVector2& b) {
  float dx = b.x - a.x, dz = b.y - a.y;
  float len2 = dx * dx + dz * dz;
  // Clamping t measures points beyond an end to that end; a segment of zero length uses t = 0
  // instead of dividing by zero.
  float t = len2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.y) * dz) / len2, 0.0f, 1.0f) : 0;
  float px = a.x + t * dx - x, pz = a.y + t * dz - z;
  return std::sqrt(px * px + pz * pz);
}
