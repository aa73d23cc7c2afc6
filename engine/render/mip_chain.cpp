#include "engine/render/mip_chain.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kChannels = 4;

}  // namespace

void csHalveRGBA(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& below) {
  const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
  below.resize(static_cast<size_t>(w) * h * kChannels);
  // Texels of the level above that one below covers on each axis.
  const int spanX = width > 1 ? 2 : 1, spanY = height > 1 ? 2 : 1;
  const size_t row = static_cast<size_t>(width) * kChannels;
  // The second texel of a block on each axis, or the first again where the
  // axis has only one.
  const size_t right = spanX > 1 ? kChannels : 0, down = spanY > 1 ? row : 0;
  uint8_t* out = below.data();
  for (int y = 0; y < h; ++y) {
    const uint8_t* line = rgba + static_cast<size_t>(y) * spanY * row;
    for (int x = 0; x < w; ++x) {
      const uint8_t* a = line + static_cast<size_t>(x) * spanX * kChannels;
      for (int c = 0; c < kChannels; ++c) {
        // The four corners of the block: a texel repeated on a side of
        // one counts twice, which keeps the sum a plain mean times four.
        const int sum = a[c] + a[c + right] + a[c + down] + a[c + down + right];
        *out++ = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
}

void csUploadMipChain(const uint8_t* rgba, int width, int height,
                      std::vector<uint8_t> (&scratch)[2]) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  const uint8_t* above = rgba;
  int level = 0, w = width, h = height;
  while (w > 1 || h > 1) {
    std::vector<uint8_t>& next = scratch[level % 2];
    csHalveRGBA(above, w, h, next);
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
    ++level;
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    above = next.data();
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
}
