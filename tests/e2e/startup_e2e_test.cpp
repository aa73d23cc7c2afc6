// The program started as a player would: the first picture, help, bad input.
#include <filesystem>

#include "e2e_support.h"

namespace {

TEST(StartupE2ETest, FirstPictureIsLoadingWhiteAndCentredOnBlack) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string script = dir.Write("s.txt", "0 screenshot " + dir.File("loading.png") + "\n1 quit\n");
  ProgramRun run =
      RunProgram("--video=offscreen --mode=640x480 --fixed-step=16 --script=" + script);
  Image image;
  ASSERT_TRUE(LoadPng(dir.File("loading.png"), image)) << run.output;
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);

  int minX = image.width, maxX = -1, minY = image.height, maxY = -1, coloured = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = image.At(x, y);
      if (p[0] != p[1] || p[1] != p[2]) ++coloured;
      if (p[0] > 200) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
  EXPECT_EQ(coloured, 0) << "only black, white and grey edges";
  ASSERT_GE(maxX, 0) << "no white text";
  EXPECT_EQ(image.At(5, 5)[0], 0);
  EXPECT_EQ(image.At(635, 475)[0], 0);
  // The inked text sits inside its measured box, centred by integer halving.
  EXPECT_NEAR((minX + maxX) / 2.0, 320, 6);
  EXPECT_NEAR((minY + maxY) / 2.0, 240, 8);
  EXPECT_GT(maxX - minX, 60) << "\"Loading...\" is a readable size";
}

TEST(StartupE2ETest, HelpOpensNothingAndExitsZero) {
  ProgramRun run = RunProgram("--help --video=opengl");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.output.find("--fixed-step=MS"), std::string::npos);
}

TEST(StartupE2ETest, MalformedScriptNamesItsLineBeforeAnythingOpens) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string script = dir.Write("bad.txt", "0 screenshot a.png\n\n12 press f\n");
  ProgramRun run = RunProgram("--video=offscreen --script=" + script);
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.output.find("line 3: unknown command 'press'"), std::string::npos) << run.output;
}

// A capture that did not reach the disk whole ends the run as a failure,
// naming the file; a script that is no readable file is refused first.
struct FailedRunCase {
  const char* name;
  const char* script;  // "@" stands for the test's folder
  int status;
  const char* message;
  unsigned long padTo = 0;  // the script file grown (sparse) to this size
};

class FailedRunE2ETest : public ::testing::TestWithParam<FailedRunCase> {};

TEST_P(FailedRunE2ETest, EndsNonZeroSayingWhy) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  dir.Write("plain", "a file, not a folder");
  std::string text = GetParam().script;
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
    text.replace(at, 1, dir.path.string());
  std::string script = text.empty() ? dir.path.string() : dir.Write("s.txt", text);
  if (GetParam().padTo) std::filesystem::resize_file(script, GetParam().padTo);
  ProgramRun run = RunProgram("--video=offscreen --mode=64x48 --fixed-step=16 --script=" + script);
  EXPECT_EQ(run.exitStatus, GetParam().status) << run.output;
  std::string message = GetParam().message;
  for (size_t at = message.find('@'); at != std::string::npos; at = message.find('@', at))
    message.replace(at, 1, dir.path.string());
  EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FailedRunE2ETest,
    ::testing::Values(
        FailedRunCase{"ScreenshotOnAFullDisk", "0 screenshot /dev/full\n1 quit\n", 3,
                      "cannot write '/dev/full'"},
        FailedRunCase{"DumpOnAFullDisk", "1 dump /dev/full\n2 quit\n", 3,
                      "cannot write '/dev/full'"},
        FailedRunCase{"DumpWhereAFolderShouldBe", "1 dump @/plain/state.json\n2 quit\n", 3,
                      "cannot write '@/plain/state.json'"},
        // An empty script text stands for the folder itself as the script.
        FailedRunCase{"ScriptIsAFolder", "", 1, "it is a folder, not a file"},
        FailedRunCase{"ScriptTooLarge", "0 quit\n", 1, "it is larger than 16 MB", 17ul << 20},
        // A capture after the run's end would otherwise be skipped without a word.
        FailedRunCase{"CaptureAfterTheEnd", "1 quit\n5 screenshot @/late.png\n9 dump @/late.json\n",
                      3, "the run ended before the script's screenshot or dump on line(s) 2, 3"}),
    [](const ::testing::TestParamInfo<FailedRunCase>& info) { return info.param.name; });

TEST(StartupE2ETest, OpenGLWithoutADisplayFailsCleanly) {
  ProgramRun run = RunProgram("--video=opengl --frames=1", "env -u DISPLAY -u WAYLAND_DISPLAY");
  if (run.exitStatus == 0) GTEST_SKIP() << "a display is available here";
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.output.find("ERROR [KELVOX]: Error opening system!"), std::string::npos)
      << run.output;
}

}  // namespace
