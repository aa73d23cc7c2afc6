// The canvas drawing for real on SDL's off-screen driver (Mesa's llvmpipe
// through EGL): every test reads the picture back and checks its pixels.
// Where no off-screen context can be made the tests skip and say why.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/api/image.h"
#include "tests/engine/graphics_env.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr float kMenuFont = 10.0f;
constexpr const char* kScreenshot = "/tmp/kelvox_offscreen_text.png";

struct Rgb {
  int r, g, b;
  // Alpha is not part of the comparison, because Picture::At drops it.
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool IsBlack() const { return r == 0 && g == 0 && b == 0; }
};
// GoogleTest prints values through this operator in failure messages. It is found by
// argument-dependent lookup, so it has to stay in the same namespace as Rgb.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

struct Rect {
  int x, y, w, h;
  // The far edges are exclusive: {10, 20, 30, 40} holds x 10 to 39 and y 20 to 59. A rectangle of
  // zero width or height therefore contains nothing.
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// A canvas read back into memory: four bytes a pixel, rows from the top down without padding, so
// pixel (2, 1) of a 320-wide picture starts at byte (320 + 2) * 4 = 1288.
struct Picture {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  // The coordinates must lie inside the picture; they index the buffer directly.
  Rgb At(int x, int y) const {
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
    return {p[0], p[1], p[2]};
  }
  // Pixels that are not black, inside and outside `r`.
  int LitInside(const Rect& r) const { return Count(r, true); }
  int LitOutside(const Rect& r) const { return Count(r, false); }

 private:
  // Comparing Contains with `inside` lets one loop serve both counts. Only pixels of the picture
  // are visited, so parts of `r` beyond its edges add nothing.
  int Count(const Rect& r, bool inside) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (r.Contains(x, y) == inside && !At(x, y).IsBlack()) ++n;
    return n;
  }
};

class OffscreenCanvas {
 public:
  // The canvas is opened here, but a constructor cannot skip a test. On failure g2d stays null,
  // and the caller must ask IsOpen before drawing.
  explicit OffscreenCanvas(const std::string& mode = std::to_string(kW) + "x" + std::to_string(kH))
      : env({"--video=offscreen", "--mode=" + mode}) {
    fonts = env.LoadFontServer();
    g3d = env.LoadRenderer();
    if (g3d && g3d->Open()) g2d = g3d->GetDriver2D();
  }
  bool IsOpen() const { return g2d != nullptr; }
  std::string WhyNot() const { return "no off-screen OpenGL context: " + env.log->AllText(); }

  // Boxes, text and images are queued, so tests call FinishDraw before reading them back; a Clear
  // is read without it. A failed read is recorded against the running test, which then goes on.
  Picture Read() {
    Picture pic;
    EXPECT_TRUE(g2d->ReadPixels(pic.rgba, pic.w, pic.h));
    return pic;
  }
  int Color(const Rgb& c) { return g2d->FindRGB(c.r, c.g, c.b); }
  csRef<iFont> Font(float size = kMenuFont) {
    return csRef<iFont>(fonts->LoadFont("*large", size));
  }

  // Declared first, so it is destroyed last: members go in reverse order, and the font server and
  // renderer references are released while the environment still exists.
  GraphicsEnv env;
  csRef<iFontServer> fonts;
  csRef<iGraphics3D> g3d;
  // Borrowed from g3d, which must stay alive as long as this is used. Null means that the canvas
  // did not open.
  iGraphics2D* g2d = nullptr;
};

class OffscreenTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies can use
  // g2d unchecked. They start inside a 2D frame on a cleared canvas, which the counts of lit
  // pixels depend on.
  void SetUp() override {
    if (!canvas.IsOpen()) GTEST_SKIP() << canvas.WhyNot();
    g2d = canvas.g2d;
    ASSERT_TRUE(canvas.g3d->BeginDraw(CSDRAW_2DGRAPHICS | CSDRAW_CLEARSCREEN));
  }
  OffscreenCanvas canvas;
  iGraphics2D* g2d = nullptr;
};

TEST_F(OffscreenTest, ReadsBackTheWholeCanvas) {
  Picture pic = canvas.Read();
  EXPECT_EQ(pic.w, kW);
  EXPECT_EQ(pic.h, kH);
  EXPECT_EQ(pic.rgba.size(), static_cast<size_t>(kW) * kH * 4);
  EXPECT_EQ(g2d->GetWidth(), kW);
  EXPECT_EQ(g2d->GetHeight(), kH);
}

TEST_F(OffscreenTest, ClearFillsEveryPixel) {
  // The first colour has a different value in each channel, so swapped channels would show.
  for (Rgb c : {Rgb{40, 80, 120}, kWhite, kBlack, kRed}) {
    g2d->Clear(canvas.Color(c));
    Picture pic = canvas.Read();
    // Mismatches are counted and checked once; an expectation per pixel could report 76,800
    // failures for one wrong clear.
    int wrong = 0;
    for (int y = 0; y < pic.h; ++y)
      for (int x = 0; x < pic.w; ++x)
        if (!(pic.At(x, y) == c)) ++wrong;
    EXPECT_EQ(wrong, 0) << "clear to " << c;
    // Opaque, whatever alpha the surface keeps.
    EXPECT_EQ(pic.rgba[3], 255);
  }
}

TEST_F(OffscreenTest, ThreeDBeginDrawClearsToBlack) {
  // Red goes down first, so that a BeginDraw that failed to clear would leave lit pixels behind.
  g2d->Clear(canvas.Color(kRed));
  ASSERT_TRUE(canvas.g3d->BeginDraw(CSDRAW_3DGRAPHICS | CSDRAW_CLEARSCREEN | CSDRAW_CLEARZBUFFER));
  EXPECT_EQ(canvas.Read().LitInside({0, 0, kW, kH}), 0);
}

struct BoxCase {
  const char* label;
  Rect box;
};

class OffscreenBoxTest : public OffscreenTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(OffscreenBoxTest, BoxCoversExactlyItsPixels) {
  const Rect box = GetParam().box;
  // The box is passed as it is, even where it leaves the canvas; the loop below visits only canvas
  // pixels, so it expects exactly the visible part.
  g2d->DrawBox(box.x, box.y, box.w, box.h, canvas.Color(kRed));
  g2d->FinishDraw();
  Picture pic = canvas.Read();
  int wrong = 0;
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      Rgb want = box.Contains(x, y) ? kRed : kBlack;
      // `wrong` goes up only for a mismatch, since && stops at a matching pixel. The first five
      // are described, and the rest are only counted for the check after the loop.
      if (!(pic.At(x, y) == want) && wrong++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << pic.At(x, y) << ", want " << want;
    }
  EXPECT_EQ(wrong, 0);
}

// On the 320x240 canvas, {300, 220, 50, 50} runs past the right and bottom edges and shows 20x20
// pixels, and {-5, -7, 10, 10} shows only x 0 to 4 and y 0 to 2. The zero-width box must leave the
// canvas black.
INSTANTIATE_TEST_SUITE_P(Boxes, OffscreenBoxTest,
                         ::testing::Values(BoxCase{"inside", {10, 20, 30, 40}},
                                           BoxCase{"top_left_pixel", {0, 0, 1, 1}},
                                           BoxCase{"bottom_right_pixel", {kW - 1, kH - 1, 1, 1}},
                                           BoxCase{"whole_canvas", {0, 0, kW, kH}},
                                           BoxCase{"middle", {300, 220, 50, 50}},
                                           BoxCase{"over_the_top_left", {-5, -7, 10, 10}},
                                           BoxCase{"zero_width", {100, 5, 0, 50}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(OffscreenTest, WhiteTextLightsOnlyItsBox) {
  csRef<iFont> font = canvas.Font();
  ASSERT_TRUE(font.IsValid());
  const char* text = "Loading...";
  const int x = 40, y = 50;
  Rect box{x, y, 0, 0};
  font->GetDimensions(text, box.w, box.h);

  g2d->Clear(canvas.Color(kBlack));
  // A background of -1 draws the glyphs alone; BackgroundBoxIsTheMeasuredSize passes a colour
  // there and gets a filled box.
  g2d->Write(font, x, y, canvas.Color(kWhite), -1, text);
  g2d->FinishDraw();
  Picture pic = canvas.Read();

  int lit = pic.LitInside(box);
  EXPECT_GT(lit, box.w * box.h / 10) << "too little ink for " << text;
  EXPECT_LT(lit, box.w * box.h / 2) << "text looks like a filled box";
  EXPECT_EQ(pic.LitOutside(box), 0);

  // The ink spans the measured width: none missing at either end.
  int left = kW, right = -1, full = 0;
  for (int py = box.y; py < box.y + box.h; ++py)
    for (int px = box.x; px < box.x + box.w; ++px) {
      Rgb c = pic.At(px, py);
      if (c.IsBlack()) continue;
      // Smoothed edges of white text on black must be pure greys; a tint would mean that the
      // channels were given different coverage.
      EXPECT_TRUE(c.r == c.g && c.g == c.b) << "white text tinted " << c;
      left = std::min(left, px);
      right = std::max(right, px);
      if (c == kWhite) ++full;
    }
  // With no ink at all, `left` keeps its start value of 320 and this fails too, as 320 - 40 is far
  // above 3.
  EXPECT_LE(left - box.x, 3);
  EXPECT_LE(box.x + box.w - 1 - right, 3);
  EXPECT_GT(full, 0) << "no glyph pixel reached full coverage";

  csRef<iImageIO> io(csCreateImageIO());
  EXPECT_TRUE(io->SavePNG(kScreenshot, pic.rgba.data(), pic.w, pic.h)) << io->GetLastError();
}

TEST_F(OffscreenTest, BackgroundBoxIsTheMeasuredSize) {
  csRef<iFont> font = canvas.Font();
  const char* text = "Hi there";
  Rect box{60, 100, 0, 0};
  font->GetDimensions(text, box.w, box.h);

  g2d->Write(font, box.x, box.y, canvas.Color(kWhite), canvas.Color(kBlue), text);
  g2d->FinishDraw();
  Picture pic = canvas.Read();
  EXPECT_EQ(pic.LitOutside(box), 0);
  // Blue, white and the blends between them are all non-black, so a fully painted background
  // counts every pixel of the box.
  EXPECT_EQ(pic.LitInside(box), box.w * box.h);
  EXPECT_EQ(pic.At(box.x, box.y), kBlue);
  EXPECT_EQ(pic.At(box.x + box.w - 1, box.y + box.h - 1), kBlue);
}

TEST_F(OffscreenTest, ImageIsUprightAndStretched) {
  // Top row red, green; bottom row blue, white.
  const uint8_t image[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const Rect at{100, 60, 40, 40};
  csRef<iTextureHandle> picture(g2d->CreateImage(image, 2, 2));
  g2d->DrawImage(picture, at.x, at.y, at.w, at.h);
  g2d->FinishDraw();
  Picture pic = canvas.Read();
  // Quadrant centres, away from the blend between texels.
  EXPECT_EQ(pic.At(at.x + 5, at.y + 5), kRed);
  // Each texel spans 20 pixels, with texel centres at offsets 10 and 30, so blending happens only
  // between those. Offsets 5 and 34 (40 - 6) both lie outside that range, each five pixels in from
  // its edge.
  EXPECT_EQ(pic.At(at.x + at.w - 6, at.y + 5), kGreen);
  EXPECT_EQ(pic.At(at.x + 5, at.y + at.h - 6), kBlue);
  EXPECT_EQ(pic.At(at.x + at.w - 6, at.y + at.h - 6), kWhite);
  // The texture is the one 3D drawing repeats; pictures clamp at their edges.
  EXPECT_EQ(pic.At(at.x, at.y), kRed);
  // If the texture repeated here, the corner pixels would mix in texels from the opposite edges
  // and would not be pure.
  EXPECT_EQ(pic.At(at.x + at.w - 1, at.y + at.h - 1), kWhite);
  EXPECT_EQ(pic.LitOutside(at), 0);

  // Another picture drawn over it replaces it.
  const uint8_t yellow[] = {255, 255, 0, 255};
  csRef<iTextureHandle> over(g2d->CreateImage(yellow, 1, 1));
  g2d->DrawImage(over, at.x, at.y, at.w, at.h);
  g2d->FinishDraw();
  // Offset 20 is the middle, where the first picture blends its four colours, so pure yellow can
  // only come from the second. The parentheses keep the macro from splitting the braces at their
  // commas.
  EXPECT_EQ(canvas.Read().At(at.x + 20, at.y + 20), (Rgb{255, 255, 0}));
}

TEST_F(OffscreenTest, PresentShowsTheFinishedFrameToItsListener) {
  struct Reader : iPresentListener {
    explicit Reader(iGraphics2D* g) : g2d(g) {}
    // The read happens inside the present call, so the picture is what the canvas holds at that
    // moment, not what is left after it.
    void OnPresent() override { read = g2d->ReadPixels(pic.rgba, pic.w, pic.h); }
    iGraphics2D* g2d;
    Picture pic;
    bool read = false;
  } reader(g2d);
  g2d->SetPresentListener(&reader);

  // No FinishDraw: presenting must draw what is still queued first.
  g2d->DrawBox(10, 10, 20, 20, canvas.Color(kGreen));
  canvas.g3d->Print(nullptr);
  // The listener is a local object, so it is unhooked before it goes out of scope.
  g2d->SetPresentListener(nullptr);
  // This has to stop the test on failure, because the checks below index into the picture.
  ASSERT_TRUE(reader.read);
  EXPECT_EQ(reader.pic.At(15, 15), kGreen);
  EXPECT_EQ(reader.pic.LitOutside({10, 10, 20, 20}), 0);
}

TEST_F(OffscreenTest, PresentWaitsForTheFrameBeforeIt) {
  // A frame heavy enough that a software rasteriser is still busy with it
  // when the next, empty one is presented right after.
  constexpr int kCoats = 300;
  // Each coat covers all 76,800 pixels, and the colours alternate from one coat to the next; 300
  // coats come to about 23 million pixel writes.
  for (int i = 0; i < kCoats; ++i) g2d->DrawBox(0, 0, kW, kH, canvas.Color(i % 2 ? kRed : kBlue));
  g2d->FinishDraw();
  // The fence is queued behind the boxes and is signalled only once the commands before it have
  // completed.
  GLsync heavyDone = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  canvas.g3d->Print(nullptr);
  ASSERT_TRUE(canvas.g3d->BeginDraw(CSDRAW_2DGRAPHICS | CSDRAW_CLEARSCREEN));
  canvas.g3d->Print(nullptr);

  // Frames queue without end otherwise, each holding its binned commands.
  GLint status = 0;
  // This query returns the fence's state without waiting for it. A signalled fence therefore shows
  // that the work was finished by the time the second Print returned.
  glGetSynciv(heavyDone, GL_SYNC_STATUS, 1, nullptr, &status);
  glDeleteSync(heavyDone);
  EXPECT_EQ(status, GL_SIGNALED);
}

TEST(OffscreenGlyphAtlas, EveryGlyphSurvivesTheAtlasGrowing) {
  // 120-pixel glyphs: far more than one 512-pixel atlas holds, so the atlas
  // grows part-way through while earlier glyphs are still queued.
  constexpr int kCols = 8, kCellW = 128;
  // Eight columns of 128 pixels fill the 1024-pixel width exactly, and 26 letters take four rows,
  // the last with two letters.
  OffscreenCanvas canvas("1024x768");
  if (!canvas.IsOpen()) GTEST_SKIP() << canvas.WhyNot();
  iGraphics2D* g2d = canvas.g2d;
  csRef<iFont> font = canvas.Font(60);
  ASSERT_TRUE(font.IsValid());
  int unusedW = 0, cellH = 0;
  // Only the line height is needed, as the row spacing; the column width is fixed by kCellW.
  font->GetDimensions("M", unusedW, cellH);

  ASSERT_TRUE(canvas.g3d->BeginDraw(CSDRAW_CLEARSCREEN));
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (size_t i = 0; i < letters.size(); ++i) {
    char text[2] = {letters[i], 0};
    // Letter 9, "J", goes to column 1 of row 1, at x = 128 and y = cellH. The check loop below
    // works out its cells by the same formula.
    g2d->Write(font, static_cast<int>(i % kCols) * kCellW, static_cast<int>(i / kCols) * cellH,
               canvas.Color(kWhite), -1, text);
  }
  g2d->FinishDraw();
  Picture pic = canvas.Read();
  for (size_t i = 0; i < letters.size(); ++i) {
    Rect cell{static_cast<int>(i % kCols) * kCellW, static_cast<int>(i / kCols) * cellH, kCellW,
              cellH};
    EXPECT_GT(pic.LitInside(cell), 200) << "letter " << letters[i] << " is missing";
  }
}

TEST(OffscreenLifetime, OpensAndClosesRepeatedlyInOneProcess) {
  for (int round = 0; round < 2; ++round) {
    OffscreenCanvas canvas;
    if (!canvas.IsOpen()) GTEST_SKIP() << canvas.WhyNot();
    for (int reopen = 0; reopen < 2; ++reopen) {
      // On the first pass the constructor has already opened the canvas, so Open must also succeed
      // on an open one. On the second pass it follows the Close at the end of the loop.
      ASSERT_TRUE(canvas.g3d->Open()) << "round " << round << ", reopen " << reopen;
      iGraphics2D* g2d = canvas.g3d->GetDriver2D();
      ASSERT_TRUE(g2d->BeginDraw());
      // The four passes use four different colours, from (0, 100, 30) to (10, 150, 30), so a
      // picture left over from an earlier pass cannot satisfy the corner check.
      Rgb c{10 * round, 100 + 50 * reopen, 30};
      g2d->Clear(g2d->FindRGB(c.r, c.g, c.b));
      csRef<iFont> font = canvas.Font();
      g2d->Write(font, 5, 5, g2d->FindRGB(255, 255, 255), -1, "again");
      g2d->FinishDraw();
      Picture pic = canvas.Read();
      EXPECT_EQ(pic.At(kW - 1, kH - 1), c);
      EXPECT_GT(pic.LitInside({5, 5, 60, 30}), 0);
      canvas.g3d->Print(nullptr);
      canvas.g3d->Close();
      // The 2D driver is still reachable through this pointer after Close, as g3d is still held,
      // but it must refuse to start a frame.
      EXPECT_FALSE(g2d->BeginDraw());
    }
  }
}

TEST(OffscreenLifetime, OpensAfterAWindowFailedToOpen) {
  {
    // Declared before the environment, so it is destroyed after it. Both are gone before the
    // off-screen canvas below is built.
    ScopedEnv vars;
    HideDisplays(vars);
    GraphicsEnv env({"--video=opengl", "--mode=64x64"});
    csRef<iGraphics3D> g3d = env.LoadRenderer();
    ASSERT_TRUE(g3d.IsValid());
    // The test needs an open that fails; where a window opens all the same, there is nothing to
    // recover from.
    if (g3d->Open()) GTEST_SKIP() << "a window opened without DISPLAY";
  }
  OffscreenCanvas canvas;
  if (!canvas.IsOpen()) GTEST_SKIP() << canvas.WhyNot();
  // The driver's name shows that the second environment follows its own video option and keeps
  // nothing of the failed window driver.
  EXPECT_STREQ(canvas.g2d->GetDriverName(), "offscreen");
  canvas.g2d->Clear(canvas.Color(kBlue));
  EXPECT_EQ(canvas.Read().At(0, 0), kBlue);
}

}  // namespace
