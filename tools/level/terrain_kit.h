// A terrain as the maps carry it: a height function sampled on a square
// grid, stored as a 16-bit grey height map, and read back exactly as the
// engine's loader will (so props and start positions sit on the ground).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/api/scene.h"
#include "engine/loader/terrain_builder.h"

struct TerrainKit {
  csHeightField field;
  csTerrainShape shape;
  std::vector<uint16_t> grey;  // the height map's samples
  float size = 0;

  float Ground(float x, float z) const { return csTerrainHeightAt(field, shape, x, z); }
  // The surface normal from the drawn surface (finite differences).
  csVector3 Normal(float x, float z) const;
  // 0 on flat ground, 1 on a vertical wall.
  float Slope(float x, float z) const { return 1.0f - Normal(x, z).y; }
};

// Samples `height(x, z)` on `samples` x `samples` points over the square of
// side `size` whose smallest corner is (minX, minZ).
TerrainKit BuildTerrainKit(int samples, float size, float minX, float minZ,
                           const std::function<float(float, float)>& height);

// Paints a `texSize` square RGBA picture over the terrain, texel row 0 at
// the smallest Z (as the loader maps it).
std::vector<uint8_t> PaintOverTerrain(
    const TerrainKit& kit, int texSize,
    const std::function<csColor(float x, float z, float height, float slope)>& paint);

float SmoothStep(float edge0, float edge1, float x);
