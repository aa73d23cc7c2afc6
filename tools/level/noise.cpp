/*
 * Produces repeatable gradient noise by hashing lattice corners into directions, so nothing is
 * remembered between calls. A noise call finds the cell around the point, takes the dot product of
 * each corner's direction with the offset from that corner, and blends the results along a smooth
 * curve. The Fbm functions add such layers at doubling frequency and divide by the total
 * amplitude.
 */
#include "noise.h"

#include <cmath>

namespace {

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

uint32_t Hash(int x, int y, int z, uint32_t seed) {
  return Hash(static_cast<uint32_t>(x) * 0x8da6b343U ^ static_cast<uint32_t>(y) * 0xd8163841U ^
              static_cast<uint32_t>(z) * 0xcb1ab31fU ^ Hash(seed));
}

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a crease; the
// midpoint 0.5 maps to 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

float Grad2(int x, int y, uint32_t seed, float dx, float dy) {
  float angle = static_cast<float>(Hash(x, y, 0, seed) & 0xffff) / 65536.0f * 6.2831853f;
  return std::cos(angle) * dx + std::sin(angle) * dy;
}

float Grad3(int x, int y, int z, uint32_t seed, float dx, float dy, float dz) {
  // One of the twelve cube-edge directions.
  static const float kDirs[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                     {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                     {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
  const float* g = kDirs[Hash(x, y, z, seed) % 12];
  return g[0] * dx + g[1] * dy + g[2] * dz;
}

int Wrap(int v, int period) {
  if (period <= 0) return v;
  // The remainder keeps the sign of the left operand: -1 % 4 is -1, and adding the period gives
  // corner 3.
  int m = v % period;
  return m < 0 ? m + period : m;
}

}  // namespace

float GradientNoise2(float x, float y, uint32_t seed, int period) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  int ax = Wrap(x0, period), bx = Wrap(x0 + 1, period);
  int ay = Wrap(y0, period), by = Wrap(y0 + 1, period);
  float n00 = Grad2(ax, ay, seed, fx, fy), n10 = Grad2(bx, ay, seed, fx - 1, fy);
  float n01 = Grad2(ax, by, seed, fx, fy - 1), n11 = Grad2(bx, by, seed, fx - 1, fy - 1);
  float u = Fade(fx), v = Fade(fy);
  // With unit gradients the blend peaks near 0.7071, half the cell's diagonal, and the factor
  // brings that to about 1.
  return Lerp(Lerp(n00, n10, u), Lerp(n01, n11, u), v) * 1.4142f;
}

float GradientNoise3(float x, float y, float z, uint32_t seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y)),
      z0 = static_cast<int>(std::floor(z));
  float fx = x - x0, fy = y - y0, fz = z - z0;
  float u = Fade(fx), v = Fade(fy), w = Fade(fz);
  float n[2][2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k)
        n[i][j][k] = Grad3(x0 + i, y0 + j, z0 + k, seed, fx - i, fy - j, fz - k);
  float a = Lerp(Lerp(n[0][0][0], n[1][0][0], u), Lerp(n[0][1][0], n[1][1][0], u), v);
  float b = Lerp(Lerp(n[0][0][1], n[1][0][1], u), Lerp(n[0][1][1], n[1][1][1], u), v);
  return Lerp(a, b, w);
}

float Fbm2(float x, float y, int octaves, uint32_t seed, float gain, int period) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * GradientNoise2(x, y, seed + i * 101, period);
    norm += amp;
    amp *= gain;
    x *= 2;
    y *= 2;
    // The period doubles with the frequency, so each layer repeats over the same span of the
    // original input; 0 stays 0.
    period *= 2;
  }
  // With 3 octaves and gain 0.5 the divisor is 1.75. At least one octave is needed, or this
  // becomes 0 / 0.
  return sum / norm;
}

float Fbm3(float x, float y, float z, int octaves, uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * GradientNoise3(x, y, z, seed + i * 101);
    norm += amp;
    amp *= gain;
    x *= 2;
    y *= 2;
    z *= 2;
  }
  return sum / norm;
}
