// The settings file: what each damaged line does to the settings and what it
// says, a file the game wrote read back the same, and the run's settings file
// being missing, damaged, in the way or unwritable without the game failing.
#include "engine/api/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/settings_store.h"
#include "support/temp_dir.h"

namespace {

// Checks settings as plain text first, then as the run's file on disk. The text tests go through
// Parse and compare results in their written form, touching no file. The RunSettingsTest tests
// share state across the process, the XDG_CONFIG_HOME variable and the settings that csGetSettings
// returns, so their fixture redirects the variable to a temporary folder before any settings call
// and puts it back afterwards. Both groups use kActions: its first column follows key_ in a
// setting's name, its second is the default key, and its row order gives the index into keys.
constexpr csKeyAction kActions[] = {
    {"forward", "up", "WALK FORWARD"},
    {"fire", "s", "FIRE"},
    {"jump", "d", "JUMP"},
};

// Loads the defaults before parsing, so a setting that the text leaves out or gets wrong shows its
// default in the result.
csSettings Parse(const std::string& text, std::vector<std::string>& problems) {
  csSettings settings = csDefaultSettings(kActions);
  csParseSettings(text, kActions, settings, problems);
  return settings;
}

struct ReadCase {
  const char* name;
  // A std::string because the binary row holds a zero byte, where a C string would end.
  std::string text;
  // What the settings are after it, from the defaults.
  void (*expect)(csSettings& s);
  // Part of the one message expected, or null when none.
  const char* said;
};

class SettingsReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsReadTest, ReadsWhatIsGoodAndNamesTheLineOfWhatIsNot) {
  const ReadCase& row = GetParam();
  std::vector<std::string> problems;
  csSettings read = Parse(row.text, problems);
  csSettings expected = csDefaultSettings(kActions);
  row.expect(expected);
  // Comparing the written form covers all that csFormatSettings writes in one check, and a failure
  // prints both texts.
  EXPECT_EQ(csFormatSettings(read, kActions), csFormatSettings(expected, kActions));
  if (!row.said) {
    // gtest evaluates the streamed part only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
    return;
  }
  ASSERT_EQ(problems.size(), 1u) << "one message for one damaged line";
  EXPECT_NE(problems[0].find(row.said), std::string::npos) << problems[0];
}

void Nothing(csSettings&) {}

// The binary row's length of 25 is 19 bytes for the first line, 4 raw bytes and the two z's. It
// carries the text past the zero byte and leaves off the final newline, so a damaged last line is
// reported even without a line end. For keys the earlier line wins: with fire and jump both on x,
// fire keeps x and jump stays on d. An action the text does not name still holds its default,
// which is why key_jump = up clashes with forward.
INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsReadTest,
    ::testing::Values(
        ReadCase{"empty", "", Nothing, nullptr},
        ReadCase{"comments_and_blanks", "# mine\n\n  ; also\n\t\n", Nothing, nullptr},
        ReadCase{"every_setting",
                 "music_volume = 0.25\neffects_volume=0\nfull_screen = yes\nsmooth_edges = off\n"
                 "pause_on_focus_loss = on\nwindow = 1280x720\nkey_fire = space\n"
                 "key_jump = f\n",
                 [](csSettings& s) {
                   s.musicVolume = 0.25f;
                   s.sfxVolume = 0;
                   s.fullscreen = true;
                   s.smoothEdges = csEdgeSmoothing::Off;
                   s.pauseOnFocusLoss = true;
                   s.width = 1280;
                   s.height = 720;
                   s.keys = {"up", "space", "f"};
                 },
                 nullptr},
        ReadCase{"windows_line_ends", "music_volume = 0.5\r\nfull_screen = yes\r\n",
                 [](csSettings& s) {
                   // The carriage return has to go before the value is read, or 0.5 and yes would
                   // each carry an extra character and be refused.
                   s.musicVolume = 0.5f;
                   s.fullscreen = true;
                 },
                 nullptr},
        ReadCase{"volume_above_one", "music_volume = 0.5\neffects_volume = 1.5\n",
                 [](csSettings& s) { s.musicVolume = 0.5f; }, "line 2: bad effects_volume '1.5'"},
        ReadCase{"volume_not_a_number", "music_volume = nan\n", Nothing,
                 "line 1: bad music_volume 'nan'"},
        ReadCase{"negative_volume", "\nmusic_volume = -0.1\n", Nothing, "line 2:"},
        ReadCase{"switch_neither", "full_screen = maybe\n", Nothing,
                 "line 1: bad full_screen 'maybe': expected yes or no"},
        ReadCase{"window_too_big", "window = 99999x720\n", Nothing, "bad window '99999x720'"},
        ReadCase{"window_no_height", "window = 1280x\n", Nothing, "bad window"},
        ReadCase{"unknown_setting", "fov = 90\nmusic_volume = 0.1\n",
                 [](csSettings& s) { s.musicVolume = 0.1f; }, "line 1: unknown setting 'fov'"},
        ReadCase{"unknown_action", "key_crouch = c\n", Nothing, "unknown setting 'key_crouch'"},
        ReadCase{"no_equals", "music_volume 0.5\n", Nothing, "line 1: expected 'name = value'"},
        ReadCase{"binary_line", std::string("music_volume = 0.5\n\x01\x02\xff\x00zz\n", 25),
                 [](csSettings& s) { s.musicVolume = 0.5f; }, "line 2: not text"},
        ReadCase{"unknown_key_name", "key_fire = bang\n", Nothing,
                 "'bang' is not a key that key_fire can take"},
        ReadCase{"key_kept_by_the_menu", "key_jump = escape\n", Nothing, "'escape' is not a key"},
        ReadCase{"function_key", "key_jump = f11\n", Nothing, "'f11' is not a key"},
        ReadCase{"key_bound_twice", "key_fire = x\nkey_jump = x\n",
                 [](csSettings& s) { s.keys[1] = "x"; },
                 "line 2: key 'x' is bound to fire already; jump keeps its default"},
        ReadCase{"key_of_an_unchanged_action", "key_jump = up\n", Nothing,
                 "line 1: key 'up' is bound to forward already"},
        // Swapping two keys is not binding one twice.
        ReadCase{"keys_swapped", "key_fire = d\nkey_jump = s\n",
                 [](csSettings& s) {
                   // After the first line alone, fire and jump's default are both d, and only the
                   // second line parts them. A clash can therefore be judged only once the whole
                   // text is read.
                   s.keys = {"up", "d", "s"};
                 },
                 nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsReadTest, ChainedClashesSettleOnDistinctKeys) {
  // jump takes fire's default and fire takes forward's: each clash resolved
  // sends one action back to a default that may clash in its turn.
  std::vector<std::string> problems;
  // forward holds up, so fire falls back to s; that is the key jump asked for, so jump falls back
  // to d. Checking each action just once could leave this second clash standing. Each of the two
  // corrections gives its own message.
  csSettings s = Parse("key_jump = s\nkey_fire = up\n", problems);
  EXPECT_NE(s.keys[0], s.keys[1]);
  EXPECT_NE(s.keys[1], s.keys[2]);
  EXPECT_NE(s.keys[0], s.keys[2]);
  EXPECT_EQ(problems.size(), 2u);
}

TEST(SettingsWriteTest, WhatTheGameWritesReadsBackTheSame) {
  csSettings s = csDefaultSettings(kActions);
  s.musicVolume = 0.7f;
  s.sfxVolume = 0.35f;
  s.fullscreen = true;
  s.smoothEdges = csEdgeSmoothing::On;
  s.width = 1600;
  s.height = 900;
  s.keys = {"w", "space", "0"};
  std::vector<std::string> problems;
  csSettings read = Parse(csFormatSettings(s, kActions), problems);
  EXPECT_TRUE(problems.empty());
  // Neither 0.7 nor 0.35 is exact in binary, so the file needs enough digits. The volumes are
  // checked directly because two equal texts could have lost the same digits.
  EXPECT_FLOAT_EQ(read.musicVolume, 0.7f);
  EXPECT_FLOAT_EQ(read.sfxVolume, 0.35f);
  EXPECT_EQ(csFormatSettings(read, kActions), csFormatSettings(s, kActions));
}

// The run's settings with XDG_CONFIG_HOME in a fresh folder, put back after.
class RunSettingsTest : public ::testing::Test {
 protected:
  // The old value is copied before setenv, since the pointer from getenv may not stay valid once
  // the environment changes. csSetKeyActions gives the run's settings the same table that Parse
  // uses, so indexes into keys agree.
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadOld = old != nullptr;
    if (old) oldValue = old;
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    csSetKeyActions(kActions);
  }
  // A variable that was not set must be removed again, not left empty; hadOld tells the two cases
  // apart.
  void TearDown() override {
    if (hadOld)
      setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  // Only builds the path: a test that puts its own file there has to create the kelvox folder
  // first.
  std::string SettingsFile() const { return dir.File("kelvox/settings.ini"); }
  // The arguments after reading the settings, and what was printed.
  std::vector<std::string> Read(const std::vector<std::string>& given, std::string& said) {
    std::vector<std::string> args = given;
    ::testing::internal::CaptureStdout();
    csPutSettingsBeforeCommandLine(args);
    said = ::testing::internal::GetCapturedStdout();
    return args;
  }
  // Built before SetUp and destroyed after TearDown, so the variable is put back while this object
  // still exists.
  TempDir dir;
  bool hadOld = false;
  std::string oldValue;
};

TEST_F(RunSettingsTest, SavedSettingsComeBeforeTheCommandLine) {
  csGetSettings().musicVolume = 0.4f;
  csGetSettings().smoothEdges = csEdgeSmoothing::On;
  ASSERT_TRUE(csSaveSettings());
  std::string said;
  auto args = Read({"kelvox", "--music-volume=0.9", "--no-smooth-edges"}, said);
  EXPECT_EQ(said, "") << "a sound file says nothing";
  ASSERT_GE(args.size(), 3u);
  EXPECT_EQ(args[0], "kelvox");
  EXPECT_EQ(args[1], "--music-volume=0.4");
  EXPECT_EQ(args[args.size() - 2], "--music-volume=0.9") << "the command line comes last";
  // The command line's edge option stands alone: the two refuse each other.
  EXPECT_EQ(std::count(args.begin(), args.end(), "--smooth-edges"), 0);
  // This step only places arguments. The settings still hold the file's 0.4, untouched by the 0.9
  // given for this run.
  EXPECT_FLOAT_EQ(csGetSettings().musicVolume, 0.4f);
}

TEST_F(RunSettingsTest, NoFileIsAFirstRunAndSaysNothing) {
  std::string said;
  auto args = Read({"kelvox"}, said);
  EXPECT_EQ(said, "");
  // The volume must be the default 1.0 here, whatever an earlier test put into the shared
  // settings.
  EXPECT_FLOAT_EQ(csGetSettings().musicVolume, 1.0f);
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "reading writes nothing";
}

struct BadFileCase {
  const char* name;
  void (*make)(const std::string& path);  // puts the bad thing at the settings' path
  const char* said;
};

class RunSettingsBadFileTest : public RunSettingsTest,
                               public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(RunSettingsBadFileTest, SaysWhatIsWrongAndUsesTheDefaults) {
  std::filesystem::create_directories(std::filesystem::path(SettingsFile()).parent_path());
  GetParam().make(SettingsFile());
  std::string said;
  Read({"kelvox"}, said);
  EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
  EXPECT_FLOAT_EQ(csGetSettings().musicVolume, 1.0f);
  EXPECT_EQ(csGetSettings().keys[0], "up");
}

// The huge file is 2 MiB of # on one line, which would pass as a comment if it were parsed, so its
// message comes from the size and not the content. /dev/zero never ends, so a plain read to the
// end of the file would not return.
INSTANTIATE_TEST_SUITE_P(
    Files, RunSettingsBadFileTest,
    ::testing::Values(
        BadFileCase{"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
                    "the default settings are used"},
        BadFileCase{"huge",
                    [](const std::string& p) { std::ofstream(p) << std::string(2u << 20, '#'); },
                    "the default settings are used"},
        BadFileCase{"endless_device",
                    [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
                    "the default settings are used"},
        BadFileCase{"binary",
                    [](const std::string& p) {
                      std::string junk;
                      // 37 is odd, so every 256 steps give each byte value once. The 4000 bytes
                      // are the same on each run and hold 15 newlines, which cut them into 16
                      // damaged pieces, enough for the message that sums up the rest.
                      for (int i = 0; i < 4000; ++i) junk += static_cast<char>((i * 37) % 256);
                      std::ofstream(p, std::ios::binary) << junk;
                    },
                    "more lines could not be read"},
        BadFileCase{"bad_volume",
                    [](const std::string& p) { std::ofstream(p) << "music_volume = 3\n"; },
                    "line 1: bad music_volume '3'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunSettingsTest, AnUnreadableFileIsSaidAndTheDefaultsUsed) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  std::filesystem::create_directories(dir.path / "kelvox");
  dir.Write("kelvox/settings.ini", "music_volume = 0.2\n");
  // Mode 0 needs no undoing, since removing a file depends on the permissions of its folder. The
  // 0.2 inside differs from the default, so the 1.0 checked below shows that it was not used.
  chmod(SettingsFile().c_str(), 0);
  std::string said;
  Read({"kelvox"}, said);
  EXPECT_NE(said.find("the default settings are used"), std::string::npos) << said;
  EXPECT_FLOAT_EQ(csGetSettings().musicVolume, 1.0f);
}

TEST_F(RunSettingsTest, AFileThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn) {
  // A file where the kelvox folder should be: nothing can be written.
  dir.Write("kelvox", "in the way");
  csGetSettings().musicVolume = 0.3f;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(csSaveSettings());
  EXPECT_FALSE(csSaveSettings());
  std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("settings not saved"), std::string::npos) << said;
  // The first and last match are the same place only when there is one message; the check before
  // this one rules out that both searches found nothing.
  EXPECT_EQ(said.find("settings not saved"), said.rfind("settings not saved")) << "once";
  EXPECT_FLOAT_EQ(csGetSettings().musicVolume, 0.3f) << "the run keeps what the player set";
}

TEST_F(RunSettingsTest, ADamagedFileKeepsTheGoodLinesWhenSavedAgain) {
  std::filesystem::create_directories(dir.path / "kelvox");
  dir.Write("kelvox/settings.ini", "music_volume = 0.2\nkey_fire = ???\nkey_jump = j\n");
  std::string said;
  Read({"kelvox"}, said);
  ASSERT_TRUE(csSaveSettings());
  std::vector<std::string> problems;
  std::ifstream in(SettingsFile());
  // The empty braces make a default istreambuf_iterator, which marks the end of the stream, so the
  // whole file is taken.
  csSettings saved = Parse(std::string(std::istreambuf_iterator<char>(in), {}), problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_FLOAT_EQ(saved.musicVolume, 0.2f);
  EXPECT_EQ(saved.keys[1], "s");
  EXPECT_EQ(saved.keys[2], "j");
}

}  // namespace
