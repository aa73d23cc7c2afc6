// The script format of --script and the framework's options.
#include "engine/app/script.h"

#include <gtest/gtest.h>

#include "engine/api/event.h"
#include "engine/app/options.h"
#include "engine/app/pad_keys.h"

namespace {

// Feeds script text to csParseScript and argument lists to csParseFrameworkOptions, and checks the
// commands, options and messages that come back. Both parsers share one contract: true with the
// output object filled, or false with a message in the error string. Accepted input is checked
// field by field, while single bad lines and arguments sit in tables that gtest turns into one
// named test a row. Script messages are compared whole, so their wording and line numbers are
// fixed here; the option table asks only for some message.
TEST(ScriptTest, ParsesEveryCommandSortedByFrame) {
  std::vector<csScriptCommand> cmds;
  std::string error;
  ASSERT_TRUE(
      csParseScript("# a comment\n"
                    "\n"
                    " \t\v\f\r\n"  // white space of every kind is a blank line
                    "5 key down up\n"
                    "0 screenshot out.png   # trailing comment\n"
                    "5 key up escape\n"
                    "7 click 10 20\n"
                    "8 dump state.json\n"
                    "9 quit\n"
                    "7 move 30 40\n"
                    "1 mark\n",
                    cmds, error))
      << error;
  ASSERT_EQ(cmds.size(), 8u);
  EXPECT_EQ(cmds[0].kind, csScriptCommand::Screenshot);
  EXPECT_EQ(cmds[0].path, "out.png");
  EXPECT_EQ(cmds[1].kind, csScriptCommand::Mark);
  EXPECT_EQ(cmds[1].frame, 1u);
  EXPECT_EQ(cmds[2].kind, csScriptCommand::KeyDown);
  EXPECT_EQ(cmds[2].key, CSKEY_UP);
  EXPECT_EQ(cmds[3].kind, csScriptCommand::KeyUp) << "same frame keeps the file's order";
  EXPECT_EQ(cmds[3].key, CSKEY_ESC);
  // Click and move both belong to frame 7, but the text has the commands for frames 8 and 9
  // between them. The sort has to bring them together without swapping them, so it must keep equal
  // frames in order.
  EXPECT_EQ(cmds[4].x, 10);
  EXPECT_EQ(cmds[4].y, 20);
  EXPECT_EQ(cmds[5].kind, csScriptCommand::Move);
  EXPECT_EQ(cmds[5].x, 30);
  EXPECT_EQ(cmds[5].y, 40);
  EXPECT_EQ(cmds[6].kind, csScriptCommand::Dump);
  EXPECT_EQ(cmds[7].kind, csScriptCommand::Quit);
  EXPECT_EQ(cmds[7].frame, 9u);
}

// One refused script. The label ends the test's name, so gtest needs it unique and made of
// letters, digits and underscores.
struct BadLine {
  const char* label;
  const char* text;
  const char* error;
};

class BadScriptTest : public testing::TestWithParam<BadLine> {};

TEST_P(BadScriptTest, NamesTheLineAndTheProblem) {
  std::vector<csScriptCommand> cmds;
  std::string error;
  // What a refused script leaves in cmds is not checked, so callers can't rely on it from this
  // test.
  EXPECT_FALSE(csParseScript(GetParam().text, cmds, error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadScriptTest,
    testing::Values(
        BadLine{"frame_not_a_number", "x key down a\n", "line 1: frame number expected, found 'x'"},
        BadLine{"negative_frame", "-1 quit\n", "line 1: frame number expected, found '-1'"},
        BadLine{"no_command", "1 quit\n2\n", "line 2: command expected after the frame number"},
        BadLine{"unknown_command", "\n\n3 jump\n", "line 3: unknown command 'jump'"},
        BadLine{"bad_key_direction", "1 key sideways a\n",
                "line 1: key direction must be 'down' or 'up', found 'sideways'"},
        BadLine{"unknown_key", "1 key down capslock\n", "line 1: unknown key name 'capslock'"},
        BadLine{"upper_case_key", "1 key down A\n", "line 1: unknown key name 'A'"},
        BadLine{"key_without_name", "1 key down\n", "line 1: usage: <frame> key down|up <name>"},
        BadLine{"click_without_y", "1 click 10\n", "line 1: usage: <frame> click <x> <y>"},
        BadLine{"click_off_the_screen", "1 click 10 -4\n",
                "line 1: click needs two pixel coordinates"},
        BadLine{"move_without_y", "1 move 10\n", "line 1: usage: <frame> move <x> <y>"},
        BadLine{"move_not_a_number", "1 move x 4\n", "line 1: move needs two pixel coordinates"},
        BadLine{"screenshot_without_path", "1 screenshot\n",
                "line 1: usage: <frame> screenshot <path.png>"},
        BadLine{"quit_with_more", "1 quit now\n", "line 1: usage: <frame> quit"},
        BadLine{"mark_with_more", "1 mark here\n", "line 1: usage: <frame> mark"},
        BadLine{"unknown_pad_button", "1 pad down a\n", "line 1: unknown pad button 'a'"},
        BadLine{"bad_pad_direction", "1 pad press south\n",
                "line 1: pad direction must be 'down' or 'up', found 'press'"},
        BadLine{"pad_without_button", "1 pad down\n",
                "line 1: usage: <frame> pad down|up <button>"},
        BadLine{"unknown_axis", "1 axis rightx 1\n", "line 1: unknown axis 'rightx'"},
        BadLine{"axis_beyond_one", "1 axis leftx 1.5\n",
                "line 1: an axis value from -1 to 1 expected, found '1.5'"},
        BadLine{"axis_not_a_number", "1 axis leftx nan\n",
                "line 1: an axis value from -1 to 1 expected, found 'nan'"},
        BadLine{"axis_without_value", "1 axis leftx\n",
                "line 1: usage: <frame> axis leftx|lefty <value>"},
        BadLine{"frame_too_big", "99999999999999999999999 quit\n",
                "line 1: frame number expected, found '99999999999999999999999'"}),
    [](const auto& info) { return std::string(info.param.label); });

// Buttons and sticks share the pad field: it holds a PadButton for PadDown and PadUp but a PadAxis
// for Axis, so a reader of the command has to look at kind first.
TEST(ScriptTest, ReadsPadButtonsAndSticks) {
  std::vector<csScriptCommand> cmds;
  std::string error;
  ASSERT_TRUE(csParseScript("3 pad down south\n4 pad up start\n5 axis lefty -0.75\n", cmds, error))
      << error;
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].kind, csScriptCommand::PadDown);
  EXPECT_EQ(cmds[0].pad, static_cast<int>(kelvox::app::PadButton::South));
  EXPECT_EQ(cmds[1].kind, csScriptCommand::PadUp);
  EXPECT_EQ(cmds[1].pad, static_cast<int>(kelvox::app::PadButton::Start));
  EXPECT_EQ(cmds[2].kind, csScriptCommand::Axis);
  EXPECT_EQ(cmds[2].pad, static_cast<int>(kelvox::app::PadAxis::LeftY));
  EXPECT_FLOAT_EQ(cmds[2].value, -0.75f);
}

// The count 13 is written by hand and includes the program name and both elements of --script
// s.txt, so an option added here needs a larger count or the end of the list goes unread. The data
// folder is / because a folder that does not exist is refused.
TEST(OptionsTest, ReadsEveryOption) {
  const char* argv[] = {"kelvox",
                        "--video=offscreen",
                        "--mode=640x480",
                        "--fullscreen",
                        "--fixed-step=16",
                        "--frames=30",
                        "--script",
                        "s.txt",
                        "--data-dir=/",
                        "--version",
                        "--pause-on-focus-loss",
                        "--record=game.rec",
                        "--dump-at-end=end.json"};
  csFrameworkOptions opts;
  std::string error;
  ASSERT_TRUE(csParseFrameworkOptions(13, argv, opts, error)) << error;
  EXPECT_EQ(opts.recordPath, "game.rec");
  EXPECT_EQ(opts.dumpAtEndPath, "end.json");
  EXPECT_TRUE(opts.version);
  EXPECT_TRUE(opts.pauseOnFocusLoss);
  EXPECT_EQ(opts.video, csVideoDriver::Offscreen);
  EXPECT_EQ(opts.width, 640);
  EXPECT_EQ(opts.height, 480);
  EXPECT_TRUE(opts.fullscreen);
  EXPECT_EQ(opts.fixedStepMs, 16u);
  EXPECT_EQ(opts.frames, 30u);
  EXPECT_EQ(opts.scriptPath, "s.txt");
  EXPECT_EQ(opts.dataDir, "/");
  // Help makes a parse succeed in spite of bad options, so it has to be off for the success above
  // to say anything about the other arguments.
  EXPECT_FALSE(opts.help);
}

TEST(OptionsTest, ARunRecordsOrReplaysNotBoth) {
  const char* argv[] = {"kelvox", "--replay=a.rec", "--record=b.rec"};
  csFrameworkOptions opts;
  std::string error;
  EXPECT_FALSE(csParseFrameworkOptions(3, argv, opts, error));
  EXPECT_EQ(error, "--record and --replay cannot be used together");
}

TEST(OptionsTest, AStrictReplayNeedsAReplay) {
  const char* argv[] = {"kelvox", "--replay-strict"};
  csFrameworkOptions opts;
  std::string error;
  EXPECT_FALSE(csParseFrameworkOptions(2, argv, opts, error));
  EXPECT_EQ(error, "--replay-strict needs --replay");
  // The strict flag stands before the replay it depends on, so the pair can only be judged after
  // the last argument has been read.
  const char* both[] = {"kelvox", "--replay-strict", "--replay=a.rec"};
  EXPECT_TRUE(csParseFrameworkOptions(3, both, opts, error)) << error;
  EXPECT_TRUE(opts.replayStrict);
}

TEST(OptionsTest, EdgesAreSmoothedOrLeftJaggedNotBoth) {
  const char* argv[] = {"kelvox", "--smooth-edges", "--no-smooth-edges"};
  csFrameworkOptions opts;
  std::string error;
  EXPECT_FALSE(csParseFrameworkOptions(3, argv, opts, error));
  EXPECT_EQ(error, "--smooth-edges and --no-smooth-edges cannot be used together");
  // With neither option the result is Auto, a third state, so a caller can tell that the command
  // line said nothing about edges.
  const struct {
    std::vector<const char*> args;
    csEdgeSmoothing edges;
  } kChoices[] = {{{"kelvox"}, csEdgeSmoothing::Auto},
                  {{"kelvox", "--smooth-edges"}, csEdgeSmoothing::On},
                  {{"kelvox", "--no-smooth-edges"}, csEdgeSmoothing::Off}};
  for (const auto& choice : kChoices) {
    // Fresh options each round, so an earlier choice cannot stand in for one the parser failed to
    // set.
    csFrameworkOptions one;
    EXPECT_TRUE(csParseFrameworkOptions(static_cast<int>(choice.args.size()), choice.args.data(),
                                        one, error))
        << error;
    EXPECT_EQ(one.edges, choice.edges) << choice.args.back();
  }
}

// The bad --video value comes before --help, so meeting it may not settle the result: the later
// --help still turns it into success.
TEST(OptionsTest, HelpWinsOverBadOptions) {
  const char* argv[] = {"kelvox", "--video=nope", "--help"};
  csFrameworkOptions opts;
  std::string error;
  EXPECT_TRUE(csParseFrameworkOptions(3, argv, opts, error));
  EXPECT_TRUE(opts.help);
}

// One argument, passed alone after the program name, so a row covers what is wrong by itself and
// not a clash between two options.
struct BadOption {
  const char* label;
  const char* arg;
};

class BadOptionTest : public testing::TestWithParam<BadOption> {};

TEST_P(BadOptionTest, IsRefused) {
  const char* argv[] = {"kelvox", GetParam().arg};
  csFrameworkOptions opts;
  std::string error;
  EXPECT_FALSE(csParseFrameworkOptions(2, argv, opts, error));
  EXPECT_FALSE(error.empty());
}

// A mode is exactly two positive numbers with an x between them. The leading space and the third
// number are refused, so the parser may neither skip white space nor stop quietly at the first
// character it can't use. There are upper limits as well: a step of 5000 and a width of 99999 are
// refused where 16 and 640 pass above. Switches such as --fullscreen refuse a value, and options
// that need one refuse an empty value or the end of the list.
INSTANTIATE_TEST_SUITE_P(
    Values, BadOptionTest,
    testing::Values(
        BadOption{"empty_video", "--video="}, BadOption{"unknown_video", "--video=directx"},
        BadOption{"mode_without_height", "--mode=800x"},
        BadOption{"mode_without_width", "--mode=x600"},
        BadOption{"mode_not_a_number", "--mode=abc"}, BadOption{"mode_without_x", "--mode=640"},
        BadOption{"zero_width", "--mode=0x480"}, BadOption{"three_sizes", "--mode=640x480x2"},
        BadOption{"mode_leading_space", "--mode= 640x480"},
        BadOption{"negative_width", "--mode=-800x600"}, BadOption{"too_wide", "--mode=99999x600"},
        BadOption{"zero_step", "--fixed-step=0"},
        BadOption{"step_not_a_number", "--fixed-step=abc"},
        BadOption{"step_too_long", "--fixed-step=5000"}, BadOption{"zero_frames", "--frames=0"},
        BadOption{"negative_frames", "--frames=-3"},
        BadOption{"missing_data_dir", "--data-dir=/nonexistent/kelvox"},
        BadOption{"fullscreen_with_value", "--fullscreen=maybe"},
        BadOption{"unknown_option", "--unknown"}, BadOption{"stray_word", "stray"},
        BadOption{"data_dir_without_value", "--data-dir"},
        BadOption{"version_with_value", "--version=2"},
        BadOption{"record_without_file", "--record"}, BadOption{"empty_replay", "--replay="}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(OptionsTest, AValueMayFollowAfterASpace) {
  const char* argv[] = {"kelvox",  "--data-dir",   "/",        "--mode",
                        "800x600", "--fullscreen", "--frames", "5"};
  // Eight arguments become five: /, 800x600 and 5 are each joined with = to the option before
  // them. --fullscreen takes no value, so it must stay alone and not swallow --frames.
  std::vector<std::string> joined = csJoinOptionValues(8, argv);
  EXPECT_EQ(joined, (std::vector<std::string>{"kelvox", "--data-dir=/", "--mode=800x600",
                                              "--fullscreen", "--frames=5"}));
  csFrameworkOptions opts;
  std::string error;
  // The parser gets the unjoined list and its count of 8, so it has to accept the spaced form
  // without the caller joining first.
  ASSERT_TRUE(csParseFrameworkOptions(8, argv, opts, error)) << error;
  EXPECT_EQ(opts.dataDir, "/");
  EXPECT_EQ(opts.width, 800);
  EXPECT_EQ(opts.frames, 5u);
}

}  // namespace
