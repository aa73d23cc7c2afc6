// A game recorded with --record and played again with --replay ends in the
// same state, frame for frame; a bad record file is refused before anything
// opens.
#include <nlohmann/json.hpp>

#include "e2e_support.h"

namespace {

// Reads the file in one go through stream iterators. A file that cannot be opened reads as an
// empty string, with no error raised here.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds each comparison as 0 or 1. The dump is const, so its "entities" key and a "name" in each
// entity must exist: a const lookup does not create a missing key.
int Count(const nlohmann::json& dump, const std::string& name) {
  int n = 0;
  for (const nlohmann::json& e : dump["entities"]) n += e["name"] == name;
  return n;
}

// A new game: walk into the field, turn, jump and fire every few frames
// while the ants come and spit.
std::string FightScript() {
  // These fixed lines run to frame 1202 while the loop below starts again at 100, so the script's
  // text is not in frame order.
  std::string s =
      "10 key down return\n12 key up return\n60 key down up\n400 key up up\n"
      "500 key down left\n530 key up left\n900 key down right\n960 key up right\n"
      "1200 key down d\n1202 key up d\n";
  // Fires at 100, 125 and so on up to 1775, 68 presses held two frames each. The last release, at
  // 1777, still comes before the quit.
  for (int f = 100; f < 1800; f += 25)
    s += std::to_string(f) + " key down s\n" + std::to_string(f + 2) + " key up s\n";
  return s + "1800 quit\n";
}

TEST(ReplayE2ETest, ARecordedFightReplaysToTheSameEnd) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string script = dir.Write("fight.txt", FightScript());
  ProgramRun recorded =
      RunProgram("--video=null --mode=640x360 --fixed-step=16 --script=" + script + " --record=" +
                 dir.File("game.rec") + " --dump-at-end=" + dir.File("recorded.json"));
  // Stops here on failure, as the replay below needs the record this run leaves.
  ASSERT_EQ(recorded.exitStatus, 0) << recorded.output;
  // Another size on the command line: the replay takes the recorded one.
  ProgramRun replayed = RunProgram("--video=null --mode=800x600 --replay=" + dir.File("game.rec") +
                                   " --dump-at-end=" + dir.File("replayed.json"));
  ASSERT_EQ(replayed.exitStatus, 0) << replayed.output;

  // Parsing throws on a missing or empty dump, so the text comparison further down cannot pass on
  // two empty strings.
  nlohmann::json end = nlohmann::json::parse(std::ifstream(dir.File("recorded.json")));
  EXPECT_EQ(end["frame"], 1799) << "the quit at 1800 ends the game before that frame runs";
  // This count and the next keep the comparison meaningful: two equal dumps of an empty field
  // would prove little about a fight.
  EXPECT_GT(Count(end, "bad2"), 0) << "ants came";
  EXPECT_GT(Count(end, "acid") + Count(end, "shoot"), 0) << "something was in flight";
  EXPECT_EQ(ReadText(dir.File("replayed.json")), ReadText(dir.File("recorded.json")));
  // The two runs write their dumps to different paths, so a printed line naming the dump would
  // break this equality.
  EXPECT_EQ(replayed.output, recorded.output) << "the same game prints the same";
}

// Neither run gets --fixed-step, so frame lengths come from the clock when recording. The walk's
// end depends on them, and the dumps match only if the replay takes each length from the record.
TEST(ReplayE2ETest, RealTimeFramesReplayWithTheirOwnLengths) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string script =
      dir.Write("walk.txt",
                "5 key down return\n7 key up return\n20 key down up\n100 key down left\n"
                "140 key up left\n170 key up up\n180 quit\n");
  ProgramRun recorded =
      RunProgram("--video=null --script=" + script + " --record=" + dir.File("game.rec") +
                 " --dump-at-end=" + dir.File("a.json"));
  ASSERT_EQ(recorded.exitStatus, 0) << recorded.output;
  ProgramRun replayed = RunProgram("--video=null --replay=" + dir.File("game.rec") +
                                   " --dump-at-end=" + dir.File("b.json"));
  ASSERT_EQ(replayed.exitStatus, 0) << replayed.output;
  EXPECT_EQ(ReadText(dir.File("b.json")), ReadText(dir.File("a.json")));
}

TEST(ReplayE2ETest, AReplayEndsWhereTheRecordedGameEnded) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  // A record written by hand. The step is given once, at frame 1, and holds for the frames after
  // it.
  std::string record = dir.Write("short.rec",
                                 "kelvox-record 1\nseed 1\nmode 320 240\n1 step 16\n"
                                 "20 key down return\n22 key up return\n90 end\n");
  ProgramRun run =
      RunProgram("--video=null --replay=" + record + " --dump-at-end=" + dir.File("end.json"));
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  nlohmann::json end = nlohmann::json::parse(std::ifstream(dir.File("end.json")));
  // Unlike a scripted quit, which stops before its frame runs, the end line's own frame is
  // counted: 90 frames of 16 ms make 1440 ms.
  EXPECT_EQ(end["frame"], 90);
  EXPECT_EQ(end["time_ms"], 90 * 16);
  EXPECT_EQ(Count(end, "player"), 1) << "the recorded Return started a game";
}

struct BadFile {
  // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const char* content;  // null: the file is a folder
  const char* message;
};

class BadRecordFileTest : public testing::TestWithParam<BadFile> {};

TEST_P(BadRecordFileTest, IsRefusedBeforeAnythingOpens) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string path = dir.File("game.rec");
  // Tests the pointer, not the text: "" still writes an empty file, and only null makes a folder.
  if (GetParam().content)
    dir.Write("game.rec", GetParam().content);
  else
    std::filesystem::create_directory(path);
  // Without a display a window would fail with its own message.
  ProgramRun run = RunProgram("--replay=" + path, "env -u DISPLAY");
  EXPECT_EQ(run.exitStatus, 1) << run.output;
  EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(path), std::string::npos) << "names the file: " << run.output;
  EXPECT_EQ(run.output.find("window"), std::string::npos) << run.output;
}

// The cut case stops in the middle of its mode line, with no newline and no frame line after it.
INSTANTIATE_TEST_SUITE_P(
    Files, BadRecordFileTest,
    testing::Values(
        BadFile{"Foreign", "<?xml version=\"1.0\"?>\n<world/>\n", "not a KELVOX record"},
        BadFile{"NewerVersion", "kelvox-record 9\n", "record version '9' is not one this game"},
        BadFile{"CutBeforeItsFirstFrame", "kelvox-record 1\nseed 1\nmode 640 48",
                "the record was cut before its first frame"},
        BadFile{"Empty", "", "the file is empty"},
        BadFile{"AFolder", nullptr, "it is a folder, not a file"}),
    [](const testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST(ReplayE2ETest, AMissingRecordIsRefused) {
  ProgramRun run = RunProgram("--replay=/nonexistent/game.rec", "env -u DISPLAY");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.output.find("cannot read record '/nonexistent/game.rec'"), std::string::npos)
      << run.output;
}

// /dev/full opens normally but fails each write for lack of space, so the error can show only once
// the record is written out, not when it is opened.
TEST(ReplayE2ETest, ARecordThatCannotBeWrittenEndsTheRunBadly) {
  ProgramRun run = RunProgram("--video=null --frames=5 --record=/dev/full");
  EXPECT_NE(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("could not be written whole"), std::string::npos) << run.output;
}

}  // namespace
