// The window as a player meets it: buttons that light up under the pointer,
// the F3 frame times, and, where a display server can be started, full
// screen on F11 and back, and the smallest window the menu fits.
#include <cstdlib>

#include "e2e_support.h"

namespace {

// Canvas 1280x720: NEW GAME spans 480..800 across and 328..392 down; this
// pixel is inside it, left of its caption.
constexpr int kButtonX = 500, kButtonY = 360;

int Brightness(const unsigned char* p) { return p[0] + p[1] + p[2]; }

// Pixels of the bottom right corner (where the frame times go, right of the
// menu's help line) bright enough to be text.
int BrightPixelsBottomRight(const Image& image) {
  int n = 0;
  for (int y = image.height - 60; y < image.height; ++y)
    for (int x = image.width - 300; x < image.width; ++x) n += Brightness(image.At(x, y)) > 600;
  return n;
}

TEST(WindowE2ETest, AButtonLightsUnderThePointerAndF3ShowsFrameTimes) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string script = dir.Write("s.txt", "40 screenshot " + dir.File("before.png") +
                                              "\n41 move 500 360\n41 key down f3\n"
                                              "45 screenshot " +
                                              dir.File("after.png") + "\n46 quit\n");
  ProgramRun run =
      RunProgram("--video=offscreen --mode=1280x720 --fixed-step=16 --script=" + script);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  Image before, after;
  ASSERT_TRUE(LoadPng(dir.File("before.png"), before)) << run.output;
  ASSERT_TRUE(LoadPng(dir.File("after.png"), after)) << run.output;
  EXPECT_GT(Brightness(after.At(kButtonX, kButtonY)),
            Brightness(before.At(kButtonX, kButtonY)) + 60)
      << "the button under the pointer is lit";
  EXPECT_EQ(BrightPixelsBottomRight(before), 0) << "no frame times before F3";
  EXPECT_GT(BrightPixelsBottomRight(after), 50) << "frame times after F3";
  EXPECT_EQ(run.output.find("CLICKED"), std::string::npos) << "pointing is not clicking";
}

// A real window on a private X display of 1600x1200.
struct WindowCase {
  const char* label;
  const char* mode;
  const char* script;  // screenshots a.png, b.png, c.png at frames 10, 20 and 30
  int sizes[3][2];
};

class RealWindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(RealWindowTest, HasTheSizeAPlayerExpects) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no xvfb-run to start a display with";
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string script = GetParam().script;
  for (const char* shot : {"a.png", "b.png", "c.png"})
    script.replace(script.find("@"), 1, dir.File(shot));
  std::string path = dir.Write("s.txt", script);
  ProgramRun run = RunProgram(
      std::string("--video=opengl --fixed-step=16 --mode=") + GetParam().mode + " --script=" + path,
      "xvfb-run -a -s '-screen 0 1600x1200x24' env");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const char* shots[] = {"a.png", "b.png", "c.png"};
  for (int i = 0; i < 3; ++i) {
    Image image;
    ASSERT_TRUE(LoadPng(dir.File(shots[i]), image)) << shots[i] << "\n" << run.output;
    EXPECT_EQ(image.width, GetParam().sizes[i][0]) << shots[i];
    EXPECT_EQ(image.height, GetParam().sizes[i][1]) << shots[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Xvfb, RealWindowTest,
    testing::Values(
        WindowCase{"F11FullScreenAndBack",
                   "800x600",
                   "10 screenshot @\n11 key down f11\n20 screenshot @\n21 key down f11\n"
                   "30 screenshot @\n31 quit\n",
                   {{800, 600}, {1600, 1200}, {800, 600}}},
        WindowCase{"NeverSmallerThanTheMenu",
                   "320x200",
                   "10 screenshot @\n20 screenshot @\n30 screenshot @\n31 quit\n",
                   {{640, 480}, {640, 480}, {640, 480}}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
