// The sound options of the command line: volumes from 0 to 1 and --mute.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/options.h"

namespace {

// Feeds one sound argument at a time to the option parser, starting from fresh options, and checks
// the outcome against a table row. An accepted row compares both volumes and the mute flag, so an
// option that disturbed its neighbours would fail as well. A refused row only has its error text
// checked, so its expected values are never read.
struct SoundOptionRow {
  const char* label;
  const char* arg;
  bool accepted;
  float music = 1;
  float sfx = 1;
  bool mute = false;
};

class SoundOptionTest : public testing::TestWithParam<SoundOptionRow> {};

TEST_P(SoundOptionTest, IsReadOrRefusedWithAMessageNamingIt) {
  const SoundOptionRow& row = GetParam();
  // The first entry stands for the program's name, so the count passed is 2 and the row's argument
  // is the only option.
  const char* argv[] = {"kelvox", row.arg};
  csFrameworkOptions opts;
  std::string error;
  ASSERT_EQ(csParseFrameworkOptions(2, argv, opts, error), row.accepted) << error;
  if (!row.accepted) {
    // The message must hold the option's name, the part before '='. "--mute=yes" is searched for
    // as "--mute", while "--music-volume" has no '=' and is used whole.
    std::string name(row.arg, std::string(row.arg).find('=') == std::string::npos
                                  ? std::string(row.arg).size()
                                  : std::string(row.arg).find('='));
    EXPECT_NE(error.find(name), std::string::npos) << error;
    return;
  }
  EXPECT_FLOAT_EQ(opts.musicVolume, row.music);
  EXPECT_FLOAT_EQ(opts.sfxVolume, row.sfx);
  EXPECT_EQ(opts.mute, row.mute);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SoundOptionTest,
    testing::Values(SoundOptionRow{"MusicHalf", "--music-volume=0.5", true, 0.5f},
                    SoundOptionRow{"MusicSilent", "--music-volume=0", true, 0},
                    SoundOptionRow{"SfxFull", "--sfx-volume=1", true, 1, 1},
                    SoundOptionRow{"SfxQuarter", "--sfx-volume=0.25", true, 1, 0.25f},
                    SoundOptionRow{"Mute", "--mute", true, 1, 1, true},
                    SoundOptionRow{"MusicAboveOne", "--music-volume=1.5", false},
                    SoundOptionRow{"SfxNegative", "--sfx-volume=-0.1", false},
                    SoundOptionRow{"SfxWord", "--sfx-volume=loud", false},
                    SoundOptionRow{"SfxNotANumber", "--sfx-volume=nan", false},
                    SoundOptionRow{"MusicTrailing", "--music-volume=0.5x", false},
                    SoundOptionRow{"MusicEmpty", "--music-volume=", false},
                    SoundOptionRow{"MusicBare", "--music-volume", false},
                    SoundOptionRow{"MuteWithValue", "--mute=yes", false}),
    [](const testing::TestParamInfo<SoundOptionRow>& info) { return info.param.label; });

}  // namespace
