// The level's music through the real program, with OpenAL Soft's null output.
#include <filesystem>
#include <fstream>

#include "game_harness.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives the real program frame by frame through a callback that sends the menu message, presses
// keys and reads the music source. The first test enters the level, leaves it with key 27 and
// enters it again, looking at the source between these steps. The parameterized test runs on a
// copied data directory whose track is absent or unreadable, and expects a level that works
// without a source. Results gathered in the callback are checked after the run, so a run that
// stops too early fails as well.
TEST(MusicTest, PlaysInTheLevelOnlyAndRestartsWithEachGame) {
  int levelsWithMusic = 0;
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == 3) {
      EXPECT_EQ(app.MusicSource(), nullptr) << "the menu is silent";
    }
    if (frame == 3 || frame == 12) app.Send("menu", "enter_game");
    if (frame == 6 || frame == 15) {
      iSndSysSource* source = app.MusicSource();
      EXPECT_NE(source, nullptr);
      if (source) {
        EXPECT_FLOAT_EQ(source->GetVolume(), 0.25f);
        EXPECT_EQ(source->GetStream()->GetLoopState(), CS_SNDSYS_STREAM_LOOP);
        EXPECT_FALSE(source->GetStream()->IsPaused());
        ++levelsWithMusic;
      }
      app.Key(27, true);
    }
    if (frame == 9) {
      EXPECT_EQ(app.MusicSource(), nullptr) << "back in the menu it stops";
    }
    return frame < 18;
  });
  EXPECT_EQ(levelsWithMusic, 2);
  EXPECT_EQ(CountOf(run.output, "ERROR"), 0) << run.output;
}

}  // namespace

namespace {

// A copy of the data set whose music is missing or is not Ogg Vorbis.
class DataWithoutMusic {
 public:
  explicit DataWithoutMusic(const char* musicContent) {
    if (made.path.empty()) return;
    dir = made.path.string();
    for (const char* sub : {"level", "model"})
      std::filesystem::copy(std::string(KELVOX_DATA_DIR) + "/" + sub, dir + "/" + sub,
                            std::filesystem::copy_options::recursive);
    std::filesystem::create_directory(dir + "/music");
    // The text goes out as a C string, so writing stops at its first zero byte. With null the
    // music directory stays empty.
    if (musicContent)
      std::ofstream(dir + "/music/mesonbinder - worldrival - 03 - frost spill.ogg") << musicContent;
  }
  TempDir made{"kelvox-nomusic"};
  std::string dir;  // empty when no directory could be made
};

struct MusicCase {
  const char* label;
  const char* content;  // null: no music file at all
};

class BadMusicTest : public testing::TestWithParam<MusicCase> {};

TEST_P(BadMusicTest, TheLevelIsSilentAndTheGameGoesOn) {
  DataWithoutMusic data(GetParam().content);
  ASSERT_FALSE(data.dir.empty());
  // Both start false, so a run that never reaches frame 5 or 7 fails the checks below.
  bool silent = false, backInMenu = false;
  GameRunResult run = RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == 2) app.Send("menu", "enter_game");
        if (frame == 5) {
          // A null source alone would also be seen if the level had not started; the player entity
          // proves that it did.
          silent = app.MusicSource() == nullptr && app.PlayerEntity() != nullptr;
          app.Key(27, true);
        }
        if (frame == 7) backInMenu = std::string(app.LevelEntity()->GetName()) == "menu";
        return frame < 8;
      },
      {"--data-dir=" + data.dir});
  EXPECT_TRUE(silent);
  EXPECT_TRUE(backInMenu);
  EXPECT_EQ(CountOf(run.output, "[KELVOX]"), 0) << "the game reports nothing: " << run.output;
}

INSTANTIATE_TEST_SUITE_P(Tracks, BadMusicTest,
                         testing::Values(MusicCase{"missing", nullptr},
                                         MusicCase{"not_ogg", "this is not an Ogg Vorbis file"},
                                         MusicCase{"cut_short", "OggS\0\0\0\0 cut short"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
