// The level's music through the real program, with OpenAL Soft's null output.
#include "game_harness.h"

namespace {

TEST(MusicTest, PlaysInTheLevelOnlyAndRestartsWithEachGame) {
  int levelsWithMusic = 0;
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == 3) EXPECT_EQ(app.MusicSource(), nullptr) << "the menu is silent";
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
    if (frame == 9) EXPECT_EQ(app.MusicSource(), nullptr) << "back in the menu it stops";
    return frame < 18;
  });
  EXPECT_EQ(levelsWithMusic, 2);
  EXPECT_EQ(CountOf(run.output, "ERROR"), 0) << run.output;
}

}  // namespace
