// The terminal shows the game's own lines only: whatever sound hardware
// the machine has, the sound libraries' diagnostics stay off it, and a help
// request opens no sound output at all.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace {

// Runs the program as a player would start it, with the sound libraries
// free to look for a device (no ALSOFT_DRIVERS), and returns all it printed.
std::string RunAsAPlayer(const std::string& args) {
  return RunShell("env -u ALSOFT_DRIVERS " + ProgramCommand(args) + " 2>&1").output;
}

struct StartCase {
  const char* name;
  const char* args;
};

class QuietTerminalE2ETest : public ::testing::TestWithParam<StartCase> {};

TEST_P(QuietTerminalE2ETest, ShowsNoSoundLibraryDiagnostics) {
  std::string output = RunAsAPlayer(GetParam().args);
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(output.find("ALSA lib"), std::string::npos) << output;
  EXPECT_EQ(output.find("AL lib:"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Starts, QuietTerminalE2ETest,
                         ::testing::Values(StartCase{"Help", "--help"},
                                           StartCase{"Version", "--version"},
                                           StartCase{"AShortRun", "--video=null --frames=3"}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
