/*
 * Packs painted rectangles into one square RGB image, left to right on shelves as high as their
 * tallest swatch. Adding a swatch paints it with its gutter and stores the inner rectangle under
 * its name for later lookup. The packing position only moves forward, so call order decides the
 * layout.
 */
#include "texture_atlas.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace model {

namespace {
// Texels repeated around each swatch so that filtering and mipmaps never bleed the
// neighbour's colour into a part.
constexpr int kGutter = 3;

std::uint8_t toByte(float c) {
  const float v = std::clamp(c, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}
}  // namespace

TextureAtlas::TextureAtlas(int size) : size_(size), pixels_(size * size * 3, 0) {}

const UvRect& TextureAtlas::add(const std::string& name, int w, int h, const Painter& painter) {
  if (rects_.count(name)) throw std::runtime_error("swatch '" + name + "' added twice");
  const int outerW = w + 2 * kGutter, outerH = h + 2 * kGutter;
  if (shelfX_ + outerW > size_) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  // A fresh shelf can't help a swatch wider than the image, so the width is tested on its own.
  if (outerW > size_ || shelfY_ + outerH > size_) {
    throw std::runtime_error("texture atlas full at swatch '" + name + "'");
  }
  const int x0 = shelfX_ + kGutter, y0 = shelfY_ + kGutter;
  for (int y = -kGutter; y < h + kGutter; ++y) {
    for (int x = -kGutter; x < w + kGutter; ++x) {
      // Samples texel centres: with w = 4, x = 0 gives 0.125, while gutter column -3 gives -0.625,
      // clamped to 0.
      const float s = std::clamp((x + 0.5f) / w, 0.0f, 1.0f);
      // Image rows run down but t runs up, hence the flip.
      const float t = 1.0f - std::clamp((y + 0.5f) / h, 0.0f, 1.0f);
      const Rgb c = painter(s, t);
      std::uint8_t* p = &pixels_[((y0 + y) * size_ + (x0 + x)) * 3];
      p[0] = toByte(c.r);
      p[1] = toByte(c.g);
      p[2] = toByte(c.b);
    }
  }
  shelfX_ += outerW;
  shelfHeight_ = std::max(shelfHeight_, outerH);
  const float inv = 1.0f / size_;
  // Map entries stay put as others are added, so the returned reference remains valid while the
  // atlas lives.
  return rects_[name] = UvRect{x0 * inv, y0 * inv, (x0 + w) * inv, (y0 + h) * inv};
}

const UvRect& TextureAtlas::rect(const std::string& name) const {
  auto it = rects_.find(name);
  if (it == rects_.end()) throw std::runtime_error("unknown swatch '" + name + "'");
  return it->second;
}

bool TextureAtlas::savePng(const std::string& path) const {
  return stbi_write_png(path.c_str(), size_, size_, 3, pixels_.data(), size_ * 3) != 0;
}

}  // namespace model
