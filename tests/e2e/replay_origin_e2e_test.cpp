// A record names the data set and the version it was made with: a replay on
// other data says so once before the first frame (and goes on), or with
// --replay-strict refuses to play; on the same data it says nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e_support.h"

namespace {

namespace fs = std::filesystem;

TEST(ReplayOriginE2ETest, AReplayOnOtherDataWarnsOrWithStrictRefuses) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string record = dir.File("game.rec");
  ProgramRun made = RunProgram("--video=null --fixed-step=16 --frames=30 --record=" + record);
  ASSERT_EQ(made.exitStatus, 0) << made.output;

  ProgramRun same = RunProgram("--video=null --replay-strict --replay=" + record);
  EXPECT_EQ(same.exitStatus, 0) << same.output;
  EXPECT_EQ(same.output.find("was made with data"), std::string::npos) << same.output;

  // The same data set with one file changed.
  const fs::path data = dir.path / "data";
  fs::copy(KELVOX_DATA_DIR, data, fs::copy_options::recursive);
  std::ofstream(data / "README.md", std::ios::app) << "\nchanged\n";
  const std::string other = " --data-dir=" + data.string() + " --replay=" + record;

  ProgramRun warned = RunProgram("--video=null" + other);
  EXPECT_EQ(warned.exitStatus, 0) << warned.output;
  EXPECT_NE(warned.output.find("the replay may not follow the recorded game"), std::string::npos)
      << warned.output;

  ProgramRun refused = RunProgram("--video=null --replay-strict" + other);
  EXPECT_EQ(refused.exitStatus, 1) << refused.output;
  EXPECT_NE(refused.output.find("--replay-strict refuses to play it"), std::string::npos)
      << refused.output;
}

}  // namespace
