// A recorded game survives the way it ends: a signal to quit ends it as
// closing the window does (record closed with its end, end dump written,
// status 0) on the null driver too, and a game killed outright leaves a
// record cut at its last frame that still replays, saying so.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e_support.h"

namespace {

constexpr const char* kInput = "2 key down return\n3 key up return\n40 key down up\n90 key up up\n";
// The script's last key, in the record once frame 90 has passed.
constexpr const char* kLastKey = "90 key up up";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts the game in the background recording to `record`, waits (up to
// a minute) until the record shows the script's last key, sends the game
// `signal` and returns what the shell saw: its output and "status N".
std::string PlayAndSignal(const std::string& args, const std::string& record, const char* signal) {
  const std::string game = "ALSOFT_DRIVERS=null " + ProgramCommand(args + " --record=" + record);
  return RunShell("sh -c '" + game + " & pid=$!; for i in $(seq 600); do grep -q \"" + kLastKey +
                  "\" " + record + " 2>/dev/null && break; sleep 0.1; done; kill -" + signal +
                  " $pid; wait $pid; echo status $?' 2>&1")
      .output;
}

class QuitSignalE2ETest : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitSignalE2ETest, EndsTheGameAsClosingTheWindowDoes) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string script = dir.Write("input.txt", kInput);
  const std::string record = dir.File("game.rec"), dump = dir.File("end.json");
  std::string output =
      PlayAndSignal("--video=null --fixed-step=16 --script=" + script + " --dump-at-end=" + dump,
                    record, GetParam());
  EXPECT_NE(output.find("status 0"), std::string::npos) << output;
  std::string rec = ReadAll(record);
  EXPECT_NE(rec.find(" quit\n"), std::string::npos) << "the quit is in the record";
  EXPECT_GE(rec.size(), 5u);
  EXPECT_EQ(rec.substr(rec.size() - 5), " end\n") << rec;
  EXPECT_NE(ReadAll(dump).find("\"frame\""), std::string::npos) << "the end dump is written";
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalE2ETest, ::testing::Values("TERM", "INT", "HUP"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST(CutRecordE2ETest, AGameKilledOutrightLeavesARecordThatReplaysToItsCut) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string script = dir.Write("input.txt", kInput);
  const std::string record = dir.File("game.rec");
  PlayAndSignal("--video=null --fixed-step=16 --script=" + script, record, "KILL");
  std::string rec = ReadAll(record);
  ASSERT_NE(rec.find("90 key up up\n"), std::string::npos) << "every frame's lines reached it";
  EXPECT_EQ(rec.find(" end\n"), std::string::npos) << "killed: no end line";

  ProgramRun replay = RunProgram("--video=null --replay=" + record);
  EXPECT_EQ(replay.exitStatus, 0) << replay.output;
  EXPECT_NE(replay.output.find("record cut at frame 90: replaying up to it"), std::string::npos)
      << replay.output;
}

TEST(CrashNoteE2ETest, ACrashNamesTheVersionAndTheRecordAndStillDiesOfIt) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string script = dir.Write("input.txt", kInput);
  const std::string record = dir.File("game.rec");
  std::string output =
      PlayAndSignal("--video=null --fixed-step=16 --script=" + script, record, "SEGV");
  EXPECT_NE(output.find("kelvox "), std::string::npos) << output;
  EXPECT_NE(output.find(" crashed; its record up to the last frame is in " + record),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("status 139"), std::string::npos) << "killed by the signal: " << output;
  EXPECT_NE(ReadAll(record).find("90 key up up\n"), std::string::npos);
}

}  // namespace
