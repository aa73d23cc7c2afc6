// The renderer plug-in without a GL context: options, registration, the
// null driver, colour packing, and failing to open a window cleanly.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/software_renderer.h"
#include "tests/engine/graphics_env.h"

namespace {

// Loads the renderer plug-in through GraphicsEnv and checks the 2D canvas it hands out. Driver
// name and size are read straight after loading, before any Open, so the option cases need no
// window even when they name the OpenGL driver. Tests of drawing, fonts and colours share a
// fixture that loads the null driver afresh for each test. The last test opens a real window with
// the displays hidden and expects an error in the log and a renderer that still tolerates calls.
constexpr const char* kRendererMsgId = "crystalspace.graphics3d.opengl";

// One command line with the canvas it must give; the label becomes the last part of the test's
// name, so it must be unique and hold just letters, digits and underscores.
struct OptionCase {
  const char* label;
  std::vector<std::string> args;
  const char* driver;
  int width, height;
};

class RendererOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(RendererOptionsTest, CanvasFollowsTheCommandLine) {
  const OptionCase& c = GetParam();
  GraphicsEnv env(c.args);
  csRef<iGraphics3D> g3d = env.LoadRenderer();
  // Stops here on a failed load, since the next line would call through a null reference; the kept
  // reporter messages are printed to say why.
  ASSERT_TRUE(g3d.IsValid()) << env.log->AllText();
  iGraphics2D* g2d = g3d->GetDriver2D();
  ASSERT_NE(g2d, nullptr);
  EXPECT_STREQ(g2d->GetDriverName(), c.driver);
  EXPECT_EQ(g2d->GetWidth(), c.width);
  EXPECT_EQ(g2d->GetHeight(), c.height);
}

// Without --mode the size stays 1024x768, whichever driver is chosen. The one-column case gives
// --mode before --video, so the result must not depend on their order, and it keeps a very
// lopsided size exactly as asked.
INSTANTIATE_TEST_SUITE_P(
    Options, RendererOptionsTest,
    ::testing::Values(
        OptionCase{"defaults", {}, "opengl", 1024, 768},
        OptionCase{"null_driver", {"--video=null"}, "null", 1024, 768},
        OptionCase{"null_driver_with_mode", {"--video=null", "--mode=640x480"}, "null", 640, 480},
        OptionCase{
            "offscreen_one_column", {"--mode=1x16384", "--video=offscreen"}, "offscreen", 1, 16384},
        OptionCase{"fullscreen", {"--video=opengl", "--fullscreen"}, "opengl", 1024, 768}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RendererOptions, EdgesAreSmoothedByDefaultOnlyOnAGraphicsCard) {
  // The word LLVM decides nothing by itself: the llvmpipe and SWR names contain it and count as
  // software, but so does the Radeon name, which must count as hardware.
  const struct {
    const char* renderer;
    bool software;
  } kRenderers[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"SWR (LLVM 11.0.1, 256 bits)", true},
      {nullptr, true},  // unknown: the cheap choice
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
  };
  for (const auto& r : kRenderers)
    EXPECT_EQ(csIsSoftwareRenderer(r.renderer), r.software) << (r.renderer ? r.renderer : "null");
}

// With neither a parser nor framework options in the registry, the renderer has to supply the same
// values itself that the "defaults" case gets from an empty command line.
TEST(RendererOptions, NoCommandLineMeansDefaults) {
  GraphicsEnv env({}, /*withCommandLine=*/false);
  csRef<iGraphics3D> g3d = env.LoadRenderer();
  ASSERT_TRUE(g3d.IsValid());
  EXPECT_STREQ(g3d->GetDriver2D()->GetDriverName(), "opengl");
  EXPECT_EQ(g3d->GetDriver2D()->GetWidth(), 1024);
  EXPECT_EQ(g3d->GetDriver2D()->GetHeight(), 768);
}

// Members are destroyed in reverse order, so g3d drops its reference before the environment's
// destructor closes the renderer and clears the registry. A failed assertion in SetUp keeps the
// test body from running, so tests may use g3d and g2d unchecked.
class NullRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g3d = env.LoadRenderer();
    ASSERT_TRUE(g3d.IsValid()) << env.log->AllText();
    g2d = g3d->GetDriver2D();
  }
  // A size other than the default 1024x768, so that a canvas ignoring --mode is noticed.
  GraphicsEnv env{{"--video=null", "--mode=800x600"}};
  csRef<iGraphics3D> g3d;
  iGraphics2D* g2d = nullptr;
};

TEST_F(NullRendererTest, CanvasIsRegisteredUnderItsTag) {
  // Get returns an iBase pointer, so the canvas is cast to the same base before the two addresses
  // are compared.
  EXPECT_EQ(env.reg->Get("iGraphics2D"), static_cast<iBase*>(g2d));
  csRef<iGraphics2D> found(csQueryRegistry<iGraphics2D>(env.reg));
  EXPECT_EQ(static_cast<iGraphics2D*>(found), g2d);
}

TEST_F(NullRendererTest, OpensNothingYetDrawsAndPresents) {
  struct CountingListener : iPresentListener {
    void OnPresent() override { ++presents; }
    int presents = 0;
  } listener;
  g2d->SetPresentListener(&listener);

  ASSERT_TRUE(g3d->Open());
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(g3d->BeginDraw(CSDRAW_3DGRAPHICS | CSDRAW_CLEARSCREEN | CSDRAW_CLEARZBUFFER));
    g2d->Clear(g2d->FindRGB(10, 20, 30));
    g2d->DrawBox(1, 2, 3, 4, g2d->FindRGB(255, 0, 0));
    const uint8_t pixel[4] = {1, 2, 3, 4};
    csRef<iTextureHandle> picture(g2d->CreateImage(pixel, 1, 1));
    g2d->DrawImage(picture, 0, 0, 10, 10);
    // Text without a font must be tolerated; the -1 in the background's place means no colour.
    g2d->Write(nullptr, 0, 0, 0, -1, "no font");
    g3d->FinishDraw();
    g3d->Print(nullptr);
  }
  // Three rounds, each ending in FinishDraw and Print, must notify the listener exactly three
  // times: once a frame, not once per call.
  EXPECT_EQ(listener.presents, 3);
  EXPECT_EQ(g2d->GetWidth(), 800);
  EXPECT_EQ(g2d->GetHeight(), 600);

  std::vector<uint8_t> rgba;
  int w = -1, h = -1;
  EXPECT_FALSE(g2d->ReadPixels(rgba, w, h));
  // The listener is a local of this test while the canvas lives on in the fixture, so it is
  // detached before it goes out of scope.
  g2d->SetPresentListener(nullptr);
  g3d->Close();
  // A second Close must do no harm; the environment's destructor calls it once more on the same
  // renderer.
  g3d->Close();
}

TEST_F(NullRendererTest, FontsMeasureThroughTheCanvasFontServer) {
  EXPECT_EQ(g2d->GetFontServer(), nullptr);  // none registered yet
  csRef<iFontServer> server = env.LoadFontServer();
  ASSERT_TRUE(server.IsValid());
  // The canvas existed before the font server was loaded and answered null a moment ago, so an
  // answer fixed at the canvas's creation would fail here.
  ASSERT_EQ(g2d->GetFontServer(), static_cast<iFontServer*>(server));

  ASSERT_TRUE(g3d->Open());
  csRef<iFont> font(g2d->GetFontServer()->LoadFont("*large", 10));
  ASSERT_TRUE(font.IsValid());
  int w = 0, h = 0;
  font->GetDimensions("Loading...", w, h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  g2d->Write(font, 10, 10, g2d->FindRGB(255, 255, 255), g2d->FindRGB(0, 0, 0), "Loading...");
}

struct RgbCase {
  const char* label;
  int r, g, b, a;
  uint32_t packed;
};

// Takes the parameter through WithParamInterface because NullRendererTest already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class FindRGBTest : public NullRendererTest, public ::testing::WithParamInterface<RgbCase> {};

TEST_P(FindRGBTest, PacksTransparencyRedGreenBlue) {
  const RgbCase& c = GetParam();
  // The top byte holds 255 minus alpha. For half_transparent, 255 - 120 = 135 = 0x87, and 18, 52,
  // 86 are 0x12, 0x34, 0x56, which gives 0x87123456.
  EXPECT_EQ(static_cast<uint32_t>(g2d->FindRGB(c.r, c.g, c.b, c.a)), c.packed);
}

// Clamping turns above_range (300, -5, 256, 1000) into (255, 0, 255, 255), hence 0x00FF00FF; in
// below_range alpha -20 becomes 0, so the top byte is 0xFF.
INSTANTIATE_TEST_SUITE_P(Colours, FindRGBTest,
                         ::testing::Values(RgbCase{"black", 0, 0, 0, 255, 0x00000000u},
                                           RgbCase{"red", 255, 0, 0, 255, 0x00FF0000u},
                                           RgbCase{"green", 0, 255, 0, 255, 0x0000FF00u},
                                           RgbCase{"blue", 0, 0, 255, 255, 0x000000FFu},
                                           // Opaque white must not collide with -1, "no colour".
                                           RgbCase{"white", 255, 255, 255, 255, 0x00FFFFFFu},
                                           RgbCase{"half_transparent", 18, 52, 86, 120,
                                                   0x87123456u},
                                           RgbCase{"fully_transparent", 10, 20, 30, 0, 0xFF0A141Eu},
                                           // Out-of-range parts are clamped, never
                                           // spilled into a neighbouring channel.
                                           RgbCase{"above_range", 300, -5, 256, 1000, 0x00FF00FFu},
                                           RgbCase{"below_range", -1, 128, 0, -20, 0xFF008000u}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FindRGBDefault, DefaultAlphaIsOpaque) {
  GraphicsEnv env({"--video=null"});
  csRef<iGraphics3D> g3d = env.LoadRenderer();
  ASSERT_TRUE(g3d.IsValid());
  EXPECT_EQ(static_cast<uint32_t>(g3d->GetDriver2D()->FindRGB(1, 2, 3)), 0x00010203u);
}

TEST(RendererOpenFailure, WindowWithoutDisplayIsReportedNotFatal) {
  // Declared before the environment and so destroyed after it: the variables come back once the
  // renderer has been closed.
  ScopedEnv vars;
  HideDisplays(vars);

  GraphicsEnv env({"--video=opengl", "--mode=320x240"});
  csRef<iGraphics3D> g3d = env.LoadRenderer();
  ASSERT_TRUE(g3d.IsValid());
  // Some machines may still open a window; then there is no failure to examine, and the test is
  // skipped instead of failing.
  if (g3d->Open()) GTEST_SKIP() << "a window opened without DISPLAY; nothing to fail here";

  EXPECT_TRUE(env.log->HasError(kRendererMsgId)) << env.log->AllText();
  iGraphics2D* g2d = g3d->GetDriver2D();
  // After a failed Open both BeginDraw calls must refuse, while drawing, presenting and closing
  // must still return without a crash.
  EXPECT_FALSE(g3d->BeginDraw(CSDRAW_CLEARSCREEN));
  EXPECT_FALSE(g2d->BeginDraw());
  g2d->DrawBox(0, 0, 10, 10, g2d->FindRGB(255, 0, 0));
  g3d->Print(nullptr);
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  EXPECT_FALSE(g2d->ReadPixels(rgba, w, h));
  g3d->Close();
}

}  // namespace
