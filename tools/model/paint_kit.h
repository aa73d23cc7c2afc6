// Helpers for painting swatches procedurally: seamless noise, bands and lines.
#pragma once

#include <cmath>
#include <cstdint>

#include "texture_atlas.h"
#include "vec_math.h"

namespace model::paint {

inline Rgb rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

inline float hash3(int x, int y, int z) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(z) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / static_cast<float>(0xffffff);
}

// Trilinear value noise in [0, 1].
inline float valueNoise(float x, float y, float z) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y)),
            zi = static_cast<int>(std::floor(z));
  const float fx = smoothstep(0, 1, x - xi), fy = smoothstep(0, 1, y - yi),
              fz = smoothstep(0, 1, z - zi);
  auto h = [&](int dx, int dy, int dz) { return hash3(xi + dx, yi + dy, zi + dz); };
  const float x00 = h(0, 0, 0) + (h(1, 0, 0) - h(0, 0, 0)) * fx;
  const float x10 = h(0, 1, 0) + (h(1, 1, 0) - h(0, 1, 0)) * fx;
  const float x01 = h(0, 0, 1) + (h(1, 0, 1) - h(0, 0, 1)) * fx;
  const float x11 = h(0, 1, 1) + (h(1, 1, 1) - h(0, 1, 1)) * fx;
  const float y0 = x00 + (x10 - x00) * fy, y1 = x01 + (x11 - x01) * fy;
  return y0 + (y1 - y0) * fz;
}

// Noise that wraps around s (so a lathe's back seam does not show): s is mapped onto a
// circle of the given circumference in noise space.
inline float seamlessNoise(float s, float t, float scaleS, float scaleT) {
  const float r = scaleS / (2 * kPi);
  const float a = 2 * kPi * s;
  return 0.5f * valueNoise(r * std::cos(a) + 17, r * std::sin(a) + 31, t * scaleT) +
         0.3f * valueNoise(2 * r * std::cos(a) + 5, 2 * r * std::sin(a) + 9, 2 * t * scaleT) +
         0.2f * valueNoise(4 * r * std::cos(a) + 3, 4 * r * std::sin(a) + 2, 4 * t * scaleT);
}

// 1 inside [lo, hi], 0 outside, with soft edges of width `soft`.
inline float band(float x, float lo, float hi, float soft = 0.01f) {
  return smoothstep(lo - soft, lo + soft, x) * (1 - smoothstep(hi - soft, hi + soft, x));
}

// 1 on a thin line at `at`, fading to 0 at distance `width`.
inline float line(float x, float at, float width) {
  return 1 - smoothstep(0, width, std::fabs(x - at));
}

// Distance around the axis from s to `at`, both in turns (wraps at 1).
inline float turnDistance(float s, float at) {
  float d = std::fabs(s - at);
  d -= std::floor(d);
  return d > 0.5f ? 1 - d : d;
}

}  // namespace model::paint
