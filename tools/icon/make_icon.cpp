// Draws the game's icon at the sizes desktops ask for and writes one PNG per
// size: make_icon <output dir>. The picture is a few signed-distance shapes
// (a rounded tile, a hill, a glowing shot and a bold K), sampled several
// times per pixel so every size is drawn from the same shapes, not scaled.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {48, 64, 128, 256};
constexpr int kSamplesPerSide = 4;

// Shapes, in a unit square with y pointing down.
constexpr float kTileInset = 0.04f;
constexpr float kTileRadius = 0.18f;
constexpr float kHillCentreY = 1.55f;
constexpr float kHillRadius = 0.85f;
constexpr float kStroke = 0.065f;   // half the width of the K's strokes
constexpr float kOutline = 0.028f;  // dark edge around the K
constexpr float kShotX = 0.77f, kShotY = 0.25f, kShotRadius = 0.075f, kShotGlow = 0.12f;

struct Colour {
  float r, g, b, a;
};

constexpr Colour kSkyTop{0.09f, 0.13f, 0.27f, 1};
constexpr Colour kSkyBottom{0.13f, 0.33f, 0.38f, 1};
constexpr Colour kHill{0.10f, 0.30f, 0.16f, 1};
constexpr Colour kLetter{1.00f, 0.60f, 0.16f, 1};
constexpr Colour kLetterShade{0.86f, 0.36f, 0.08f, 1};
constexpr Colour kEdge{0.12f, 0.06f, 0.03f, 1};
constexpr Colour kShot{1.00f, 0.93f, 0.55f, 1};

Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

float RoundedBox(float x, float y, float half, float radius) {
  float qx = std::fabs(x - 0.5f) - half + radius;
  float qy = std::fabs(y - 0.5f) - half + radius;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Segment(float x, float y, float ax, float ay, float bx, float by) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - dx * t, py - dy * t);
}

// Distance to the middle line of the K: a stem and two arms.
float Letter(float x, float y) {
  float stem = Segment(x, y, 0.31f, 0.24f, 0.31f, 0.78f);
  float upper = Segment(x, y, 0.36f, 0.53f, 0.66f, 0.24f);
  float lower = Segment(x, y, 0.43f, 0.46f, 0.69f, 0.78f);
  return std::min({stem, upper, lower});
}

Colour Sample(float x, float y) {
  if (RoundedBox(x, y, 0.5f - kTileInset, kTileRadius) > 0) return {0, 0, 0, 0};
  Colour c = Mix(kSkyTop, kSkyBottom, std::clamp((y - kTileInset) / 0.7f, 0.0f, 1.0f));
  float shot = std::hypot(x - kShotX, y - kShotY);
  if (shot < kShotRadius + kShotGlow) {
    float glow = 1 - (shot - kShotRadius) / kShotGlow;
    c = shot < kShotRadius ? kShot : Mix(c, kShot, 0.6f * glow * glow);
  }
  if (std::hypot(x - 0.5f, y - kHillCentreY) < kHillRadius) c = kHill;
  float letter = Letter(x, y);
  if (letter < kStroke + kOutline) c = kEdge;
  // The lower right of each stroke is shaded, so the letter stands out.
  if (letter < kStroke)
    c = Letter(x - 0.012f, y - 0.012f) < kStroke - 0.006f ? kLetter : kLetterShade;
  return c;
}

std::vector<uint8_t> Draw(int size) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  constexpr int n = kSamplesPerSide;
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      Colour sum{0, 0, 0, 0};
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx) {
          Colour c = Sample((px + (sx + 0.5f) / n) / size, (py + (sy + 0.5f) / n) / size);
          // Sum premultiplied, so transparent samples add no colour.
          sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
        }
      uint8_t* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
      float a = sum.a / (n * n);
      auto channel = [&](float v) {
        return static_cast<uint8_t>(
            std::lround(std::clamp(a > 0 ? v / sum.a : 0.0f, 0.0f, 1.0f) * 255));
      };
      out[0] = channel(sum.r);
      out[1] = channel(sum.g);
      out[2] = channel(sum.b);
      out[3] = static_cast<uint8_t>(std::lround(a * 255));
    }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output dir>\n", argv[0]);
    return 1;
  }
  for (int size : kSizes) {
    std::string path = std::string(argv[1]) + "/kelvox_" + std::to_string(size) + ".png";
    std::vector<uint8_t> rgba = Draw(size);
    if (!stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
