// Pictures for the canvas: their texture lives in the canvas's texture cache
// exactly while the picture (or its image, shared with 3D drawing) does, a
// picture let go in the middle of a frame still shows what was queued, and
// pictures outliving their canvas or renderer are harmless. With the null
// driver a picture keeps its size and no texture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/api/image.h"
#include "engine/render/gl_canvas.h"
#include "tests/engine/graphics_env.h"

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
constexpr uint8_t kRed[] = {255, 0, 0, 255};
constexpr uint8_t kGreen[] = {0, 255, 0, 255};

// The canvas open on one driver, with its texture cache in reach.
struct Canvas {
  explicit Canvas(const char* driver)
      : env({std::string("--video=") + driver,
             "--mode=" + std::to_string(kW) + "x" + std::to_string(kH)}) {
    g3d = env.LoadRenderer();
    if (g3d && g3d->Open()) {
      g2d = g3d->GetDriver2D();
      gl = dynamic_cast<csGLCanvas*>(g2d);
    }
  }
  bool IsOpen() const { return gl != nullptr; }
  size_t Textures() const { return gl->Textures().Size(); }
  // The colour at a pixel of what was drawn so far.
  std::vector<int> At(int x, int y) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!g2d->ReadPixels(rgba, w, h) || x >= w || y >= h) return {};
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
    return {p[0], p[1], p[2]};
  }

  GraphicsEnv env;
  csRef<iGraphics3D> g3d;
  iGraphics2D* g2d = nullptr;
  csGLCanvas* gl = nullptr;
};

const std::vector<int> kRedPixel{255, 0, 0};
const std::vector<int> kGreenPixel{0, 255, 0};
const std::vector<int> kBlackPixel{0, 0, 0};

class CanvasImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!canvas.IsOpen())
      GTEST_SKIP() << "no off-screen OpenGL context: " << canvas.env.log->AllText();
    ASSERT_TRUE(canvas.g3d->BeginDraw(CSDRAW_2DGRAPHICS | CSDRAW_CLEARSCREEN));
  }
  Canvas canvas{"offscreen"};
};

TEST_F(CanvasImageTest, TextureLivesExactlyAsLongAsThePicture) {
  const size_t before = canvas.Textures();
  csRef<iTextureHandle> picture(canvas.g2d->CreateImage(kRed, 1, 1));
  ASSERT_TRUE(picture.IsValid());
  EXPECT_EQ(canvas.Textures(), before + 1);
  canvas.g2d->DrawImage(picture, 10, 10, 20, 20);
  canvas.g2d->FinishDraw();
  EXPECT_EQ(canvas.At(15, 15), kRedPixel);

  csWeakRef<iTextureHandle> watch(picture);
  picture = nullptr;
  EXPECT_EQ(canvas.Textures(), before) << "the texture goes with the last reference";
  EXPECT_FALSE(watch.IsValid());
  canvas.g2d->Clear(canvas.g2d->FindRGB(0, 0, 0));
  canvas.g2d->DrawImage(watch, 10, 10, 20, 20);
  canvas.g2d->FinishDraw();
  EXPECT_EQ(canvas.At(15, 15), kBlackPixel) << "a picture gone draws nothing";
}

TEST_F(CanvasImageTest, PicturesOfOneImageShareItsTextureWhileTheImageLives) {
  const size_t before = canvas.Textures();
  csRef<iImage> image(csCreateImage(kGreen, 1, 1));  // as a 3D material would hold it
  csRef<iTextureHandle> first(canvas.g2d->CreateImage(image));
  csRef<iTextureHandle> second(canvas.g2d->CreateImage(image));
  EXPECT_EQ(canvas.Textures(), before + 1);
  first = nullptr;
  second = nullptr;
  EXPECT_EQ(canvas.Textures(), before + 1) << "the image still lives";
  image = nullptr;
  ASSERT_TRUE(canvas.g3d->BeginDraw(CSDRAW_2DGRAPHICS));
  EXPECT_EQ(canvas.Textures(), before) << "the next frame gives it back";
}

TEST_F(CanvasImageTest, APictureLetGoMidFrameStillShowsWhatWasQueued) {
  csRef<iTextureHandle> red(canvas.g2d->CreateImage(kRed, 1, 1));
  canvas.g2d->DrawImage(red, 0, 0, 20, 20);
  red = nullptr;
  // Likely to get the freed texture's name: it must not show in the red quad.
  csRef<iTextureHandle> green(canvas.g2d->CreateImage(kGreen, 1, 1));
  canvas.g2d->DrawImage(green, 40, 0, 20, 20);
  canvas.g2d->FinishDraw();
  EXPECT_EQ(canvas.At(10, 10), kRedPixel);
  EXPECT_EQ(canvas.At(50, 10), kGreenPixel);
}

TEST_F(CanvasImageTest, PicturesOutliveTheRendererClosing) {
  csRef<iTextureHandle> picture(canvas.g2d->CreateImage(kRed, 1, 1));
  canvas.g3d->Close();
  EXPECT_EQ(canvas.Textures(), 0u);
  canvas.g2d->DrawImage(picture, 0, 0, 10, 10);
  // Reopened, the picture is uploaded again where it is first drawn.
  ASSERT_TRUE(canvas.g3d->Open());
  ASSERT_TRUE(canvas.g3d->BeginDraw(CSDRAW_2DGRAPHICS | CSDRAW_CLEARSCREEN));
  canvas.g2d->DrawImage(picture, 0, 0, 10, 10);
  canvas.g2d->FinishDraw();
  EXPECT_EQ(canvas.At(5, 5), kRedPixel);
  EXPECT_EQ(canvas.Textures(), 1u);
}

TEST(CanvasImageLifetime, APictureOutlivesItsCanvas) {
  auto canvas = std::make_unique<Canvas>("offscreen");
  if (!canvas->IsOpen()) GTEST_SKIP() << "no off-screen OpenGL context";
  csRef<iTextureHandle> picture(canvas->g2d->CreateImage(kGreen, 1, 1));
  canvas.reset();
  EXPECT_EQ(picture->GetWidth(), 1) << "it keeps its size";
  picture = nullptr;  // and lets go without its canvas
}

// Pictures made with the null driver, and what is refused.
struct NullPictureCase {
  const char* label;
  const uint8_t* rgba;
  int width, height;
  bool made;
};

class NullCanvasImageTest : public ::testing::TestWithParam<NullPictureCase> {};

TEST_P(NullCanvasImageTest, KeepsItsSizeAndNoTexture) {
  Canvas canvas("null");
  ASSERT_TRUE(canvas.IsOpen());
  const NullPictureCase& c = GetParam();
  csRef<iTextureHandle> picture(canvas.g2d->CreateImage(c.rgba, c.width, c.height));
  ASSERT_EQ(picture.IsValid(), c.made);
  if (!picture) return;
  EXPECT_EQ(picture->GetWidth(), c.width);
  EXPECT_EQ(picture->GetHeight(), c.height);
  ASSERT_TRUE(canvas.g3d->BeginDraw(CSDRAW_2DGRAPHICS));
  canvas.g2d->DrawImage(picture, 0, 0, 10, 10);
  canvas.g3d->FinishDraw();
  EXPECT_EQ(canvas.Textures(), 0u);
}

const uint8_t kSixPixels[6 * 4] = {};

INSTANTIATE_TEST_SUITE_P(Pictures, NullCanvasImageTest,
                         ::testing::Values(NullPictureCase{"ThreeByTwo", kSixPixels, 3, 2, true},
                                           NullPictureCase{"OneByOne", kRed, 1, 1, true},
                                           NullPictureCase{"NoPixels", nullptr, 3, 2, false},
                                           NullPictureCase{"NoWidth", kSixPixels, 0, 2, false},
                                           NullPictureCase{"NegativeHeight", kSixPixels, 3, -2,
                                                           false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(NullCanvasImage, NoImageMakesNoPicture) {
  Canvas canvas("null");
  ASSERT_TRUE(canvas.IsOpen());
  EXPECT_FALSE(csRef<iTextureHandle>(canvas.g2d->CreateImage(nullptr)).IsValid());
  canvas.g2d->DrawImage(nullptr, 0, 0, 10, 10);
}

}  // namespace
