// Scattering props: random points that keep apart from each other and
// from the places a map keeps clear.
#pragma once

#include <functional>
#include <vector>

#include "engine/api/scene.h"
#include "level_rng.h"

struct ScatterArea {
  float minX, maxX, minZ, maxZ;
};

// Up to `count` points in `area`, each at least `spacing` from every point
// in `taken` (which grows) and accepted by `ok`. Gives up after a fixed
// number of tries, so a crowded area yields fewer.
std::vector<csVector2> Scatter(LevelRng& rng, const ScatterArea& area, int count, float spacing,
                               const std::function<bool(float x, float z)>& ok,
                               std::vector<csVector2>& taken);

// Distance from (x, z) to the segment from a to b.
float DistanceToSegment(float x, float z, const csVector2& a, const csVector2& b);
