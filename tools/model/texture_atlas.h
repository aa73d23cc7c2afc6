// One texture holding every part's paint job in its own rectangle ("swatch").
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace model {

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0..1
};

inline Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb scale(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }

// Atlas coordinates of a swatch: u right, v down (v = 0 is the image's first row).
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Paints one swatch texel from local coordinates s (left to right) and t (bottom to
// top), both in [0, 1].
using Painter = std::function<Rgb(float s, float t)>;

class TextureAtlas {
 public:
  explicit TextureAtlas(int size);

  // Packs a swatch of w x h texels (shelf by shelf, in call order) and paints it.
  // Throws when the atlas is full or the name is taken.
  const UvRect& add(const std::string& name, int w, int h, const Painter& painter);
  const UvRect& rect(const std::string& name) const;

  int size() const { return size_; }
  const std::vector<std::uint8_t>& rgb() const { return pixels_; }
  bool savePng(const std::string& path) const;

 private:
  int size_;
  std::vector<std::uint8_t> pixels_;
  std::map<std::string, UvRect> rects_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace model
