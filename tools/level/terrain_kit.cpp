/*
 * Turns a height function into 16-bit steps over its own range, then answers from those stored
 * samples. BuildTerrainKit must fill a kit first; normals, slopes and painting read heights back
 * through Ground, so they share the map's rounding.
 */
#include "terrain_kit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMax16 = 65535.0f;
constexpr float kHeightMargin = 0.5f;  // room above and below the extremes
constexpr float kNormalStep = 0.5f;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

float SmoothStep(float edge0, float edge1, float x) {
  // The edges may fall as well as rise: from -14 to -19.5, x = -19.5 gives 1. They must differ, as
  // their gap is the divisor.
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

csVector3 TerrainKit::Normal(float x, float z) const {
  float hx = Ground(x + kNormalStep, z) - Ground(x - kNormalStep, z);
  float hz = Ground(x, z + kNormalStep) - Ground(x, z - kNormalStep);
  // With the 0.5 step, a rise of 1 per unit along x gives (-1, 1, 0) before scaling, so y ends at
  // about 0.71.
  csVector3 n(-hx, 2 * kNormalStep, -hz);
  return n / n.Norm();
}

TerrainKit BuildTerrainKit(int samples, float size, float minX, float minZ,
                           const std::function<float(float, float)>& height) {
  std::vector<float> h(static_cast<size_t>(samples) * samples);
  float lo = 1e30f, hi = -1e30f;
  for (int j = 0; j < samples; ++j)
    for (int i = 0; i < samples; ++i) {
      float x = minX + size * i / (samples - 1), z = minZ + size * j / (samples - 1);
      float v = height(x, z);
      h[static_cast<size_t>(j) * samples + i] = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  // The margin also gives perfectly level ground a range of 1, so the division by hi - lo below
  // has a nonzero divisor.
  lo -= kHeightMargin;
  hi += kHeightMargin;
  TerrainKit kit;
  kit.size = size;
  kit.shape.origin = csVector3(minX, lo, minZ);
  kit.shape.sizeX = kit.shape.sizeZ = size;
  kit.shape.height = hi - lo;
  kit.field.width = kit.field.depth = samples;
  kit.field.samples.resize(h.size());
  kit.grey.resize(h.size());
  for (size_t k = 0; k < h.size(); ++k) {
    auto q = static_cast<uint16_t>(std::lround((h[k] - lo) / (hi - lo) * kMax16));
    kit.grey[k] = q;
    kit.field.samples[k] = q / kMax16;  // exactly what the loader will read
  }
  return kit;
}

std::vector<uint8_t> PaintOverTerrain(
    const TerrainKit& kit, int texSize,
    const std::function<csColor(float, float, float, float)>& paint) {
  std::vector<uint8_t> rgba(static_cast<size_t>(texSize) * texSize * 4);
  for (int j = 0; j < texSize; ++j)
    for (int i = 0; i < texSize; ++i) {
      // Half a texel in: colours are taken at texel centres, while the outermost height samples
      // lie on the square's edges.
      float x = kit.shape.origin.x + kit.size * (i + 0.5f) / texSize;
      float z = kit.shape.origin.z + kit.size * (j + 0.5f) / texSize;
      csColor c = paint(x, z, kit.Ground(x, z), kit.Slope(x, z));
      uint8_t* p = &rgba[(static_cast<size_t>(j) * texSize + i) * 4];
      p[0] = Byte(c.red);
      p[1] = Byte(c.green);
      p[2] = Byte(c.blue);
      p[3] = 255;
    }
  return rgba;
}
