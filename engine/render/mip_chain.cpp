#include "engine/render/mip_chain.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kChannels = 4;

// The source texels [first, last) that output texel `i` of `outSize` covers.
void Span(int i, int size, int outSize, int& first, int& last) {
  first = i * 2;
  last = i + 1 == outSize ? size : first + 2;
  last = std::max(last, first + 1);
}

}  // namespace

int csMipSize(int size) { return std::max(1, size / 2); }

void csHalveRGBA(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
  const int outW = csMipSize(width), outH = csMipSize(height);
  out.resize(static_cast<size_t>(outW) * outH * kChannels);
  uint8_t* to = out.data();
  for (int y = 0; y < outH; ++y) {
    int y0 = 0, y1 = 0;
    Span(y, height, outH, y0, y1);
    for (int x = 0; x < outW; ++x) {
      int x0 = 0, x1 = 0;
      Span(x, width, outW, x0, x1);
      unsigned sum[kChannels] = {};
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* row = rgba + (static_cast<size_t>(sy) * width + x0) * kChannels;
        for (int sx = x0; sx < x1; ++sx, row += kChannels)
          for (int c = 0; c < kChannels; ++c) sum[c] += row[c];
      }
      const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < kChannels; ++c)
        *to++ = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
}
