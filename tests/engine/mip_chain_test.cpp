// Mipmaps made on the CPU: each level from the one above, and a texture
// uploaded with every level down to 1x1 (an incomplete chain samples black).
#include "engine/render/mip_chain.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/image.h"
#include "engine/render/gpu_cache.h"
#include "tests/engine/graphics_env.h"

namespace {

using Texels = std::vector<uint8_t>;

// One value a texel, in all four channels (each is filtered alike).
Texels Grey(const std::vector<int>& values) {
  Texels out;
  for (int v : values) out.insert(out.end(), 4, static_cast<uint8_t>(v));
  return out;
}

struct HalveCase {
  const char* name;
  int width, height;
  std::vector<int> in;
  int outWidth, outHeight;
  std::vector<int> out;
};

class HalveTest : public ::testing::TestWithParam<HalveCase> {};

TEST_P(HalveTest, EveryTexelIsTheRoundedMeanOfThoseItCovers) {
  const HalveCase& c = GetParam();
  EXPECT_EQ(csMipSize(c.width), c.outWidth);
  EXPECT_EQ(csMipSize(c.height), c.outHeight);
  Texels below(3, 7);  // stale contents are replaced, not added to
  csHalveRGBA(Grey(c.in).data(), c.width, c.height, below);
  EXPECT_EQ(below, Grey(c.out));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, HalveTest,
    ::testing::Values(HalveCase{"square", 2, 2, {0, 10, 20, 30}, 1, 1, {15}},
                      HalveCase{"rounds_half_up", 2, 1, {0, 1}, 1, 1, {1}},
                      HalveCase{"wide", 4, 2, {0, 2, 100, 200, 4, 6, 100, 200}, 2, 1, {3, 150}},
                      HalveCase{"tall", 1, 4, {10, 20, 30, 50}, 1, 2, {15, 40}},
                      HalveCase{
                          "odd_row_folds_its_last_three", 5, 1, {0, 10, 30, 60, 90}, 2, 1, {5, 60}},
                      HalveCase{"odd_square", 3, 3, {0, 0, 9, 0, 0, 9, 9, 9, 9}, 1, 1, {5}},
                      HalveCase{"one_texel", 1, 1, {77}, 1, 1, {77}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextureCacheMipmaps, EveryLevelDownToOneTexelHoldsTheImagesMean) {
  GraphicsEnv env({"--video=offscreen", "--mode=64x64"});
  csRef<iGraphics3D> g3d = env.LoadRenderer();
  if (!g3d || !g3d->Open()) GTEST_SKIP() << "no off-screen OpenGL context";
  // 8x4: left half black, right half white, so every level keeps the split
  // until the last, which is the grey between.
  constexpr int kW = 8, kH = 4;
  std::vector<int> values;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) values.push_back(x < kW / 2 ? 0 : 254);
  csRef<iImage> image(csCreateImage(Grey(values).data(), kW, kH));

  csTextureCache cache;
  glBindTexture(GL_TEXTURE_2D, cache.Get(image));
  const int sizes[][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
  for (int level = 0; level < 4; ++level) {
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, sizes[level][0]) << "level " << level;
    EXPECT_EQ(h, sizes[level][1]) << "level " << level;
  }
  Texels last(4);
  glGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, last.data());
  EXPECT_EQ(last, Grey({127}));
  Texels second(4 * 2 * 4);
  glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, second.data());
  EXPECT_EQ(second, Grey({0, 0, 254, 254, 0, 0, 254, 254}));
  cache.Release();
}

}  // namespace
