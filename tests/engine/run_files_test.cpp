// The files of one run: outputs that would overwrite each other, or an
// input, are refused before anything starts; distinct files pass.
#include "engine/app/run_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses each row's script text into commands, passes them with the four path options to
// csCheckRunFiles, and compares the verdict and the message with the row. The script has to parse
// first, because its screenshots and dumps are outputs of the run too. An empty path stands for an
// option left out, so two empty ones do not clash.
struct RunFilesCase {
  const char* name;
  const char* script;  // --script
  const char* replay;  // --replay
  const char* record;  // --record
  const char* dumpAtEnd;
  const char* scriptText;  // the script's lines
  const char* error;       // empty: accepted
};

class RunFilesTest : public ::testing::TestWithParam<RunFilesCase> {};

TEST_P(RunFilesTest, RefusesClashesNamingBothUses) {
  const RunFilesCase& c = GetParam();
  csFrameworkOptions options;
  options.scriptPath = c.script;
  options.replayPath = c.replay;
  options.recordPath = c.record;
  options.dumpAtEndPath = c.dumpAtEnd;
  std::vector<csScriptCommand> commands;
  std::string error;
  // A script that fails to parse ends the test here, so the check is not judged on missing
  // commands.
  ASSERT_TRUE(csParseScript(c.scriptText, commands, error)) << error;
  bool accepted = csCheckRunFiles(options, commands, error);
  EXPECT_EQ(accepted, std::string(c.error).empty()) << error;
  // The whole message is compared, so the order in which the two uses are named matters as well.
  if (!accepted) {
    EXPECT_EQ(error, c.error);
  }
}

// Paths clash by the file they reach, not by spelling: './a.png' meets 'a.png', and
// 'sub/../game.rec' meets 'game.rec'. The message quotes the later spelling.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunFilesTest,
    ::testing::Values(
        RunFilesCase{"AllDistinct", "s.txt", "", "game.rec", "end.json",
                     "1 screenshot a.png\n2 dump a.json\n3 quit\n", ""},
        RunFilesCase{"RecordAndEndDump", "", "", "out.json", "out.json", "",
                     "'out.json' is named by --record and by --dump-at-end: each output of a "
                     "run needs a file of its own"},
        RunFilesCase{"TwoScreenshots", "s.txt", "", "", "",
                     "1 screenshot a.png\n5 screenshot ./a.png\n",
                     "'./a.png' is named by the script's screenshot on line 1 and by the "
                     "script's screenshot on line 2: each output of a run needs a file of its "
                     "own"},
        RunFilesCase{"DumpOverTheScript", "s.txt", "", "", "", "1 dump s.txt\n",
                     "'s.txt' is named by --script and by the script's dump on line 1: an "
                     "output may not overwrite an input"},
        RunFilesCase{"RecordOverTheReplay", "", "game.rec", "sub/../game.rec", "", "",
                     "'sub/../game.rec' is named by --replay and by --record: an output may not "
                     "overwrite an input"},
        // Reading one file twice harms nothing.
        RunFilesCase{"ScriptIsAlsoTheReplay", "same.txt", "same.txt", "", "", "", ""}),
    [](const ::testing::TestParamInfo<RunFilesCase>& info) { return info.param.name; });

}  // namespace
