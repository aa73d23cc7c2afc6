#include "particle_textures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGlowSide = 64;
constexpr int kSmokeSide = 64;
constexpr int kDropletSide = 32;
constexpr float kChannelMax = 255.0f;
// The glow: a Gaussian core of this width (share of the radius) over a halo
// falling off as this power of the distance to the rim.
constexpr float kGlowCore = 0.22f;
constexpr float kGlowHaloPower = 2.2f;
constexpr float kGlowHaloShare = 0.55f;
// The smoke: noise cells across the texture, octaves, and how much of the
// alpha the noise may take away.
constexpr int kSmokeCells = 5;
constexpr int kSmokeOctaves = 3;
constexpr float kSmokeNoiseDepth = 0.65f;
constexpr float kSmokeShade = 0.25f;  // darker in the puff's folds
constexpr uint32_t kSmokeSeed = 0x5A0CEu;
// The droplet: its rim's softness, the highlight's place and size, and the
// darkening toward the rim.
constexpr float kDropletEdge = 0.18f;
constexpr float kHighlightX = -0.35f, kHighlightY = -0.35f;
constexpr float kHighlightSize = 0.3f;
constexpr float kDropletRimShade = 0.45f;

uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * kChannelMax));
}

// Calls `paint(dx, dy)` for every pixel, with dx, dy from -1 to 1 across the
// image (y down), and stores the grey level and alpha it returns.
template <class Paint>
ParticleTexture Draw(const char* file, int side, Paint paint) {
  ParticleTexture t;
  t.file = file;
  t.side = side;
  t.rgba.resize(static_cast<size_t>(side) * side * 4);
  const float half = side * 0.5f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
      float grey = 1, alpha = 0;
      paint(dx, dy, grey, alpha);
      uint8_t* p = &t.rgba[(static_cast<size_t>(y) * side + x) * 4];
      p[0] = p[1] = p[2] = Byte(grey);
      p[3] = Byte(alpha);
    }
  return t;
}

// Smooth value noise that wraps around `cells` cells, from 0 to 1.
class ValueNoise {
 public:
  ValueNoise(int cells, uint32_t seed) : cells(cells), values(static_cast<size_t>(cells) * cells) {
    uint32_t s = seed;
    for (float& v : values) {
      s = s * 1664525u + 1013904223u;  // a fixed LCG: the same texture every run
      v = static_cast<float>(s >> 8) / 16777216.0f;
    }
  }
  float At(float u, float v) const {
    float x = u * cells, y = v * cells;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = Smooth(x - x0), fy = Smooth(y - y0);
    float a = Get(x0, y0), b = Get(x0 + 1, y0), c = Get(x0, y0 + 1), d = Get(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
  }

 private:
  static float Smooth(float t) { return t * t * (3 - 2 * t); }
  float Get(int x, int y) const {
    x = ((x % cells) + cells) % cells;
    y = ((y % cells) + cells) % cells;
    return values[static_cast<size_t>(y) * cells + x];
  }
  int cells;
  std::vector<float> values;
};

}  // namespace

ParticleTexture MakeGlow() {
  return Draw("particles/glow.png", kGlowSide, [](float dx, float dy, float& grey, float& a) {
    float r = std::sqrt(dx * dx + dy * dy);
    float core = std::exp(-(r * r) / (kGlowCore * kGlowCore));
    float halo = std::pow(std::max(0.0f, 1 - r), kGlowHaloPower) * kGlowHaloShare;
    grey = 1;
    a = std::min(1.0f, core + halo);
  });
}

ParticleTexture MakeSmoke() {
  ValueNoise noise(kSmokeCells, kSmokeSeed);
  return Draw("particles/smoke.png", kSmokeSide,
              [&noise](float dx, float dy, float& grey, float& a) {
                float r = std::sqrt(dx * dx + dy * dy);
                float n = 0, weight = 0, amp = 1, scale = 1;
                for (int o = 0; o < kSmokeOctaves; ++o) {
                  n += noise.At((dx + 1) * 0.5f * scale, (dy + 1) * 0.5f * scale) * amp;
                  weight += amp;
                  amp *= 0.5f;
                  scale *= 2;
                }
                n /= weight;
                float disc = std::max(0.0f, 1 - r);
                disc = disc * disc * (3 - 2 * disc);
                a = disc * (1 - kSmokeNoiseDepth + kSmokeNoiseDepth * n);
                grey = 1 - kSmokeShade * (1 - n);
              });
}

ParticleTexture MakeDroplet() {
  return Draw("particles/droplet.png", kDropletSide, [](float dx, float dy, float& grey, float& a) {
    float r = std::sqrt(dx * dx + dy * dy);
    a = std::clamp((1 - r) / kDropletEdge, 0.0f, 1.0f);
    float hx = dx - kHighlightX, hy = dy - kHighlightY;
    float highlight = std::exp(-(hx * hx + hy * hy) / (kHighlightSize * kHighlightSize));
    grey = std::min(1.0f, 1 - kDropletRimShade * r * r + highlight);
  });
}

std::vector<ParticleTexture> MakeParticleTextures() {
  return {MakeGlow(), MakeSmoke(), MakeDroplet()};
}
