// Shader programs through the binary cache on a real context (Mesa's
// llvmpipe off-screen): the second build of a program reads it from the
// cache and draws as the compiled one did; a damaged file is compiled again
// and replaced. Skips where no off-screen context can be made.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/gl_program.h"
#include "tests/engine/graphics_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 64;

// A triangle over the whole view, in one colour; the version line comes in
// the prelude, as the renderer's variants have it.
constexpr const char* kPrelude = "#version 330 core\n";
constexpr const char* kVertexShader = R"(
void main() {
  vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";
constexpr const char* kFragmentShader = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

class ProgramBinaryGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root.empty());
    // The canvas takes its cache folder from here when it opens.
    vars.Set("XDG_CACHE_HOME", root.c_str());
    g3d = env.LoadRenderer();
    if (!g3d || !g3d->Open())
      GTEST_SKIP() << "no off-screen OpenGL context: " << env.log->AllText();
    glGenVertexArrays(1, &vao);
  }
  void TearDown() override {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (g3d) g3d->Close();
  }

  std::vector<fs::path> CacheFiles() const {
    std::vector<fs::path> files;
    const fs::path shaders = root / "kelvox" / "shaders";
    if (fs::exists(shaders))
      for (const auto& entry : fs::directory_iterator(shaders)) files.push_back(entry.path());
    return files;
  }

  // The middle pixel after drawing the view with `program` in `rgba`.
  std::array<uint8_t, 4> Draw(csGLProgram& program, const float (&rgba)[4]) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kSide, kSide);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program.Id());
    glUniform4fv(program.Uniform("uColor"), 1, rgba);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::array<uint8_t, 4> pixel{};
    glReadPixels(kSide / 2, kSide / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
  }

  TempDir dir{"kelvox-glprog"};  // goes last, after the context
  const fs::path& root = dir.path;
  ScopedEnv vars;
  GraphicsEnv env{
      {"--video=offscreen", "--mode=" + std::to_string(kSide) + "x" + std::to_string(kSide)}};
  csRef<iGraphics3D> g3d;
  GLuint vao = 0;
};

TEST_F(ProgramBinaryGLTest, TheSecondBuildReadsTheCacheAndDrawsTheSame) {
  const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  const size_t before = CacheFiles().size();  // the canvas's own 2D program
  std::string error;
  csGLProgram compiled;
  ASSERT_TRUE(compiled.Build("test", kVertexShader, kFragmentShader, error, kPrelude)) << error;
  EXPECT_FALSE(compiled.FromCache());
  EXPECT_EQ(CacheFiles().size(), before + 1);
  const std::array<uint8_t, 4> drawn = Draw(compiled, color);
  EXPECT_NEAR(drawn[0], 51, 1);
  EXPECT_NEAR(drawn[2], 153, 1);

  csGLProgram cached;
  ASSERT_TRUE(cached.Build("test", kVertexShader, kFragmentShader, error, kPrelude)) << error;
  EXPECT_TRUE(cached.FromCache());
  EXPECT_EQ(Draw(cached, color), drawn);
  // Another variant of the same sources is another program.
  csGLProgram variant;
  ASSERT_TRUE(variant.Build("test", kVertexShader, kFragmentShader, error,
                            std::string(kPrelude) + "#define OTHER\n"));
  EXPECT_FALSE(variant.FromCache());
  compiled.Destroy();
  cached.Destroy();
  variant.Destroy();
}

TEST_F(ProgramBinaryGLTest, ADamagedFileIsCompiledAgainAndReplaced) {
  const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  std::string error;
  csGLProgram first;
  ASSERT_TRUE(first.Build("test", kVertexShader, kFragmentShader, error, kPrelude)) << error;
  first.Destroy();
  // The driver's part of every file damaged, our header left whole.
  for (const fs::path& file : CacheFiles()) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-8, std::ios::end);
    f.write("garbage!", 8);
  }
  csGLProgram again;
  ASSERT_TRUE(again.Build("test", kVertexShader, kFragmentShader, error, kPrelude)) << error;
  EXPECT_FALSE(again.FromCache()) << "the driver took a damaged program";
  EXPECT_EQ(Draw(again, color)[0], 255);
  csGLProgram replaced;
  ASSERT_TRUE(replaced.Build("test", kVertexShader, kFragmentShader, error, kPrelude)) << error;
  EXPECT_TRUE(replaced.FromCache());
  EXPECT_EQ(Draw(replaced, color)[0], 255);
  again.Destroy();
  replaced.Destroy();
}

}  // namespace
