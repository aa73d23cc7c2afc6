// Mipmaps made on the CPU: each level the mean of the blocks above it, and
// the texture cache's textures complete down to 1x1 with the texels the GL
// driver's own glGenerateMipmap gives (within rounding), so the change of
// maker changes no picture.
#include "engine/render/mip_chain.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/api/image.h"
#include "engine/render/gl_canvas.h"
#include "tests/engine/graphics_env.h"

namespace {

struct HalveCase {
  const char* label;
  int width, height;
  std::vector<uint8_t> above;  // RGBA
  std::vector<uint8_t> below;
};

class HalveTest : public ::testing::TestWithParam<HalveCase> {};

TEST_P(HalveTest, EachTexelIsTheRoundedMeanOfItsBlock) {
  const HalveCase& c = GetParam();
  ASSERT_EQ(c.above.size(), static_cast<size_t>(c.width) * c.height * 4);
  std::vector<uint8_t> below(3, 7);  // replaced, whatever it held
  csHalveRGBA(c.above.data(), c.width, c.height, below);
  EXPECT_EQ(below, c.below);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, HalveTest,
    ::testing::Values(
        // Channels stay apart; 1.5 rounds up.
        HalveCase{"square",
                  2,
                  2,
                  {0, 10, 200, 255, 1, 20, 200, 255, 2, 30, 201, 0, 3, 40, 201, 0},
                  {2, 25, 201, 128}},
        // Rows of a wide picture are a whole row apart, not a block's width.
        HalveCase{"wide",
                  4,
                  2,
                  {0, 0, 0, 0, 4,  4,  4,  4,  100, 0, 0, 0, 104, 0, 0, 0,  //
                   8, 8, 8, 8, 12, 12, 12, 12, 200, 0, 0, 0, 204, 0, 0, 0},
                  {6, 6, 6, 6, 152, 0, 0, 0}},
        HalveCase{"a_row",
                  4,
                  1,
                  {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 41, 0, 0, 0},
                  {15, 0, 0, 0, 36, 0, 0, 0}},
        HalveCase{"a_column",
                  1,
                  4,
                  {0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 41, 0, 0},
                  {0, 15, 0, 0, 0, 36, 0, 0}},
        // An odd last row and column are left out.
        HalveCase{"odd",
                  3,
                  3,
                  {0,   0,   0,   0,   8,   0,   0,   0,   255, 255, 255, 255,  //
                   16,  0,   0,   0,   24,  0,   0,   0,   255, 255, 255, 255,  //
                   255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
                  {12, 0, 0, 0}},
        HalveCase{"one_texel", 1, 1, {9, 8, 7, 6}, {9, 8, 7, 6}}),
    [](const auto& info) { return std::string(info.param.label); });

// A picture of noise, the same every run.
std::vector<uint8_t> Noise(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  uint32_t state = 12345;
  for (uint8_t& b : rgba) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  return rgba;
}

struct Level {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// The levels of the texture bound to GL_TEXTURE_2D, down to its maximum.
std::vector<Level> ReadLevels() {
  GLint maxLevel = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
  std::vector<Level> levels;
  for (GLint i = 0; i <= std::min(maxLevel, 20); ++i) {
    Level l;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, i, GL_TEXTURE_WIDTH, &l.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, i, GL_TEXTURE_HEIGHT, &l.height);
    l.rgba.resize(static_cast<size_t>(l.width) * l.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, l.rgba.data());
    levels.push_back(std::move(l));
  }
  return levels;
}

class TextureCacheMipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g3d = env.LoadRenderer();
    if (g3d && g3d->Open()) gl = dynamic_cast<csGLCanvas*>(g3d->GetDriver2D());
    if (!gl) GTEST_SKIP() << "no off-screen OpenGL context: " << env.log->AllText();
  }
  GraphicsEnv env{{"--video=offscreen", "--mode=64x64"}};
  csRef<iGraphics3D> g3d;
  csGLCanvas* gl = nullptr;
};

TEST_F(TextureCacheMipsTest, LevelsReachOneTexelWithTheDriversOwnTexels) {
  constexpr int kW = 32, kH = 8;
  const std::vector<uint8_t> noise = Noise(kW, kH);
  csRef<iImage> image(csCreateImage(noise.data(), kW, kH));
  glBindTexture(GL_TEXTURE_2D, gl->Textures().Get(image));
  const std::vector<Level> ours = ReadLevels();

  GLuint reference = 0;
  glGenTextures(1, &reference);
  glBindTexture(GL_TEXTURE_2D, reference);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, noise.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(ours.size()) - 1);
  const std::vector<Level> driver = ReadLevels();
  glDeleteTextures(1, &reference);

  // 32x8, 16x4, 8x2, 4x1, 2x1, 1x1: every level a complete texture needs.
  ASSERT_EQ(ours.size(), 6u);
  EXPECT_EQ(ours.back().width, 1);
  EXPECT_EQ(ours.back().height, 1);
  ASSERT_EQ(driver.size(), ours.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    EXPECT_EQ(ours[i].width, driver[i].width);
    EXPECT_EQ(ours[i].height, driver[i].height);
    ASSERT_EQ(ours[i].rgba.size(), driver[i].rgba.size());
    int worst = 0;
    for (size_t k = 0; k < ours[i].rgba.size(); ++k)
      worst = std::max(worst, std::abs(ours[i].rgba[k] - driver[i].rgba[k]));
    // Each level is rounded once more than the one above.
    EXPECT_LE(worst, static_cast<int>(i));
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
