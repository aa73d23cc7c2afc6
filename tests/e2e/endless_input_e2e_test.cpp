// Input that never ends (a device, an endless pipe) is refused at its size
// limit while it is read, as a file too large is, instead of filling memory.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace {

struct EndlessCase {
  const char* name;
  const char* before;  // put before the program, as a shell prefix
  const char* option;
  const char* message;
};

class EndlessInputE2ETest : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessInputE2ETest, IsRefusedAtItsLimit) {
  const EndlessCase& c = GetParam();
  ProgramRun run = RunProgram(std::string("--video=null --frames=1 ") + c.option, c.before);
  EXPECT_EQ(run.exitStatus, 1) << run.output;
  EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, EndlessInputE2ETest,
    ::testing::Values(EndlessCase{"ScriptFromADevice", "", "--script=/dev/zero",
                                  "cannot read script '/dev/zero': it is larger than 16 MB"},
                      EndlessCase{"RecordFromADevice", "", "--replay=/dev/zero",
                                  "cannot read record '/dev/zero': it is larger than 256 MB"},
                      EndlessCase{"ScriptFromAnEndlessPipe", "yes '1 quit' |",
                                  "--script=/dev/stdin", "it is larger than 16 MB"}),
    [](const ::testing::TestParamInfo<EndlessCase>& info) { return info.param.name; });

}  // namespace
