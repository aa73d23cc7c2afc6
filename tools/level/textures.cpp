#include "textures.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

namespace {

constexpr int kDetailCells = 8;  // noise cells across one tile
constexpr int kRockCells = 4;

void Put(std::vector<uint8_t>& rgba, size_t index, float r, float g, float b) {
  auto byte = [](float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  rgba[index * 4 + 0] = byte(r);
  rgba[index * 4 + 1] = byte(g);
  rgba[index * 4 + 2] = byte(b);
  rgba[index * 4 + 3] = 255;
}

}  // namespace

std::vector<uint8_t> MakeDetailTexture(int size, uint32_t seed) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = static_cast<float>(x) / size * kDetailCells;
      float v = static_cast<float>(y) / size * kDetailCells;
      float n = Fbm2(u, v, 5, seed, 0.6f, kDetailCells);
      // Up close the grain is what the eye reads as ground: two fine octaves,
      // strong enough to see; far away the mipmaps average it to 0.5, which
      // leaves the colour map as it is.
      float fine = GradientNoise2(u * 8, v * 8, seed + 50, kDetailCells * 8);
      float grain = GradientNoise2(u * 16, v * 16, seed + 51, kDetailCells * 16);
      float g = 0.5f + 0.16f * n + 0.2f * fine + 0.14f * grain;
      Put(rgba, static_cast<size_t>(y) * size + x, g, g, g);
    }
  return rgba;
}

std::vector<uint8_t> MakeRockTexture(int size, uint32_t seed) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = static_cast<float>(x) / size * kRockCells;
      float v = static_cast<float>(y) / size * kRockCells;
      float n = Fbm2(u, v, 6, seed, 0.55f, kRockCells);
      // Cracks: thin dark lines where a ridged noise comes near zero.
      float ridge = std::fabs(GradientNoise2(u * 2, v * 2, seed + 9, kRockCells * 2));
      float crack = 1.0f - 0.35f * (1.0f - std::min(ridge * 12.0f, 1.0f));
      float g = (0.42f + 0.18f * n) * crack;
      Put(rgba, static_cast<size_t>(y) * size + x, g * 1.03f, g, g * 0.94f);
    }
  return rgba;
}

std::vector<uint8_t> MakePavingTexture(int size, uint32_t seed) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  const int rows = 4;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float fy = static_cast<float>(y) / size * rows;
      int row = static_cast<int>(fy);
      // Every other row is shifted by half a slab.
      float fx = static_cast<float>(x) / size * rows + (row % 2 ? 0.5f : 0.0f);
      float ex = fx - std::floor(fx), ey = fy - std::floor(fy);
      float edge = std::min(std::min(ex, 1 - ex), std::min(ey, 1 - ey));
      float joint = edge < 0.04f ? 0.55f : 1.0f;
      float n = Fbm2(static_cast<float>(x) / size * 8, static_cast<float>(y) / size * 8, 4, seed,
                     0.5f, 8);
      float slab = GradientNoise2(std::fmod(std::floor(fx), static_cast<float>(rows)) * 3.1f,
                                  static_cast<float>(row) * 1.7f, seed + 3);
      float g = (0.74f + 0.08f * n + 0.05f * slab) * joint;
      Put(rgba, static_cast<size_t>(y) * size + x, g, g * 0.93f, g * 0.82f);
    }
  return rgba;
}
