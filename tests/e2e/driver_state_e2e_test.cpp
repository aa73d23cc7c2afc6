// The world does not depend on what draws it: the same scripted fight on
// the null and the offscreen driver ends in the same state, to the byte,
// animations and HUD included.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e_support.h"

namespace {

// A new game; walk, turn, fire, jump; the ants come near meanwhile.
constexpr const char* kFight =
    "2 key down return\n3 key up return\n"
    "40 key down up\n160 key up up\n"
    "170 key down left\n200 key up left\n"
    "210 key down s\n211 key up s\n"
    "240 key down up\n"
    "300 key down d\n301 key up d\n"
    "330 key down s\n331 key up s\n"
    "420 key up up\n";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DriverStateE2ETest, TheSameFightEndsTheSameOnTheNullAndTheOffscreenDriver) {
  TempDir dir;
  const std::string root = dir.path;
  std::string dumps[2];
  const char* drivers[2] = {"null", "offscreen"};
  for (int i = 0; i < 2; ++i) {
    const std::string script = root + "/fight_" + drivers[i] + ".txt";
    const std::string dump = root + "/end_" + drivers[i] + ".json";
    std::ofstream(script) << kFight << "500 dump " << dump << "\n501 quit\n";
    ProgramRun run = RunProgram(std::string("--video=") + drivers[i] +
                                " --mode=320x240 --fixed-step=16 --script=" + script);
    ASSERT_EQ(run.exitStatus, 0) << drivers[i] << "\n" << run.output;
    dumps[i] = ReadAll(dump);
    ASSERT_FALSE(dumps[i].empty()) << drivers[i];
  }
  EXPECT_NE(dumps[0].find("\"walk\""), std::string::npos) << "the character walked: " << dumps[0];
  EXPECT_EQ(dumps[0], dumps[1]);
}

}  // namespace
