// The game state machine, driven through the real program frame by frame.
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/api/clock.h"
#include "engine/api/dump.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/tooltip.h"
#include "game_harness.h"
#include "src/status.h"
#include "tests/support/temp_dir.h"

namespace {

// Escape is passed by its ASCII code, as letters are by theirs; Return and the arrows use the
// CSKEY constants.
constexpr int kEscape = 27;

TEST(StateMachineTest, MenuIdlesQuietlyAndEscapeQuitsWithStatusZero) {
  std::string before;
  // The callback gets the frame number and decides whether to go on: true continues the run, false
  // ends it. Expectations inside it run while the game's entities still exist.
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == 1) {
      EXPECT_STREQ(app.LevelEntity()->GetName(), "menu");
      EXPECT_EQ(app.Status(), STATUS_MENU);
      EXPECT_EQ(app.Property(app.LevelEntity(), "status"), STATUS_MENU);
      // -999 is what Property yields for a property the entity does not have, which keeps a
      // missing value apart from a real 0.
      EXPECT_EQ(app.Property(app.LevelEntity(), "score"), -999) << "the menu has no score";
    }
    // The callback goes on returning true after this, so the run can end through the game's own
    // quit and not through the test.
    if (frame == 30) app.Key(kEscape, true);
    return true;
  });
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.frames, 31u) << "the quit is broadcast in frame 30 and processed at 31";
  EXPECT_EQ(CountOf(run.output, "\nExiting from game\n"), 1);
  EXPECT_EQ(CountOf(run.output, "change from"), 0);
}

// Escape and Return do act when pressed, so their releases are sent here to show that a key-up
// event alone triggers nothing. The last event goes in at frame 4 and the state is read at frame
// 10, leaving six frames for a late reaction to show.
TEST(StateMachineTest, OtherKeysAndKeyReleasesChangeNothing) {
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == 2) app.Key(kEscape, false);
    if (frame == 3) app.Key('q', true);
    if (frame == 4) app.Key(CSKEY_ENTER, false);
    if (frame == 10) {
      EXPECT_EQ(app.Status(), STATUS_MENU);
      return false;
    }
    return true;
  });
  // The callback ended this run itself, so a quit message in the output could come from nothing
  // but one of the keys.
  EXPECT_EQ(CountOf(run.output, "Exiting"), 0);
}

// Each step is followed by a gap of two frames before it is checked: the request goes out at 2 and
// the level is examined at 4, where Escape is pressed; the menu is examined at 6. The gap is
// needed because a world change is not complete in the frame that asks for it.
TEST(StateMachineTest, NewGameBuildsTheLevelAndEscapeGoesBackToTheMenu) {
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == 2) {
      EXPECT_TRUE(app.Send("menu", "enter_game"));
    }
    if (frame == 4) {
      EXPECT_STREQ(app.LevelEntity()->GetName(), "level");
      EXPECT_EQ(app.Status(), STATUS_LEVEL);
      EXPECT_EQ(app.Property(app.LevelEntity(), "score"), 0);
      EXPECT_EQ(app.Property(app.LevelEntity(), "status"), STATUS_LEVEL);
      csRef<iPcTooltip> kills(celQueryPropertyClassEntity<iPcTooltip>(app.LevelEntity()));
      EXPECT_STREQ(kills->GetText(), "KILLS 0");
      EXPECT_TRUE(kills->IsVisible());
      EXPECT_EQ(app.PhysicalLayer()->FindEntity("menu"), nullptr) << "nothing of the menu survives";
      // In the level Escape leads back to the menu; the same key pressed in the menu ends the
      // program.
      app.Key(kEscape, true);
    }
    // The level and player entities are looked up by name as well as through the application, so
    // an entity left behind in the physical layer would be noticed.
    if (frame == 6) {
      EXPECT_STREQ(app.LevelEntity()->GetName(), "menu");
      EXPECT_EQ(app.PlayerEntity(), nullptr);
      EXPECT_EQ(app.PhysicalLayer()->FindEntity("level"), nullptr);
      EXPECT_EQ(app.PhysicalLayer()->FindEntity("player"), nullptr);
      return false;
    }
    return true;
  });
  EXPECT_EQ(CountOf(run.output, "\nCLICKED NEW GAME ON MENU\n"), 1);
  EXPECT_EQ(CountOf(run.output, "\nchange from menu to level\n"), 1);
  // The whole passage is one search string, which also fixes the order: the change line, an empty
  // line, then the score of the game that was left.
  size_t toMenu = run.output.find("\nchange from level to menu\n\nscore= 0\n");
  EXPECT_NE(toMenu, std::string::npos) << run.output;
}

TEST(StateMachineTest, TwoEscapesInALevelEndTheProgramWithoutTheMenu) {
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == 2) app.Send("menu", "enter_game");
    // Both presses fall in the same frame, before the change to the menu has been carried out. One
    // alone would go back to the menu; with the second the run ends and no "change from level to
    // menu" is printed.
    if (frame == 5) {
      app.Key(kEscape, true);
      app.Key(kEscape, true);
    }
    return true;
  });
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(CountOf(run.output, "\nExiting from game\n"), 1);
  EXPECT_EQ(CountOf(run.output, "change from level to menu"), 0);
}

// A world is rebuilt when the requested status differs from that of the loaded one. Of the three
// messages sent here only the one at frame 4 asks for something different, so exactly one change
// line may appear.
TEST(StateMachineTest, RequestsMatchingTheLoadedWorldChangeNothing) {
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == 2) app.Send("menu", "exit_game");  // STATUS_MENU on the menu
    if (frame == 4) app.Send("menu", "enter_game");
    if (frame == 6) app.Send("level", "enter_game");  // STATUS_LEVEL on the level
    if (frame == 9) {
      EXPECT_STREQ(app.LevelEntity()->GetName(), "level");
      return false;
    }
    return true;
  });
  // The exit message was received and printed although it changed nothing, which shows that the
  // request arrived and was not simply lost.
  EXPECT_EQ(CountOf(run.output, "\nEXITED FROM GAME\n"), 1);
  EXPECT_EQ(CountOf(run.output, "change from"), 1) << run.output;
}

TEST(StateMachineTest, LivesBelowZeroGoBackToTheMenuOneFrameLater) {
  // Set at frame 7 and checked after the run. If the game ended earlier, the expectations for that
  // frame would silently not run, and this would still be 0.
  int changedAt = 0;
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == 2) app.Send("menu", "enter_game");
    if (frame < 4) return true;
    // This has to come before the check for a player below, since at frame 8 the missing player is
    // the expected result.
    if (frame == 8) {
      EXPECT_STREQ(app.LevelEntity()->GetName(), "menu");
      EXPECT_EQ(app.PlayerEntity(), nullptr);
      return false;
    }
    if (!app.PlayerEntity()) {
      // The ASSERT macros return without a value and do not compile in a lambda returning bool, so
      // the failure is recorded by hand and the run ended before a null player is used.
      ADD_FAILURE() << "no player in the level";
      return false;
    }
    csRef<iPcProperties> lives(celQueryPropertyClassEntity<iPcProperties>(app.PlayerEntity()));
    if (frame == 4) lives->SetProperty("lives", 0L);
    // The limit lies below zero: lives are set to 0 at frame 4 and the level still runs two frames
    // later. Setting -1 here makes the status change by frame 7 and the menu replace the level by
    // frame 8.
    if (frame == 6) {
      EXPECT_EQ(app.Status(), STATUS_LEVEL) << "zero lives left is still alive";
      lives->SetProperty("lives", -1L);
    }
    // The frame in between: the application's status and the level's own property already say
    // menu, while the loaded entity is still the level.
    if (frame == 7) {
      EXPECT_EQ(app.Status(), STATUS_MENU);
      EXPECT_EQ(app.Property(app.LevelEntity(), "status"), STATUS_MENU);
      EXPECT_STREQ(app.LevelEntity()->GetName(), "level");
      changedAt = 7;
    }
    return true;
  });
  EXPECT_EQ(changedAt, 7);
  EXPECT_EQ(CountOf(run.output, "\nchange from level to menu\n"), 1);
}

TEST(StateMachineTest, ASecondGameStartsAtScoreZeroWithOnePlayer) {
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == 2) app.Send("menu", "enter_game");
    if (frame == 4) {
      csRef<iPcProperties> p(celQueryPropertyClassEntity<iPcProperties>(app.LevelEntity()));
      // A score other than 0 is planted in the first game, so that reading 0 in the second proves
      // a fresh start.
      p->SetProperty("score", 5L);
      app.Key(kEscape, true);
    }
    if (frame == 6) app.Send("menu", "enter_game");
    if (frame == 8) {
      EXPECT_EQ(app.Property(app.LevelEntity(), "score"), 0);
      // All entities are counted, because a lookup by name returns a single entity and would hide
      // a second player left from the first game. Each comparison adds 0 or 1.
      int players = 0;
      for (size_t i = 0; i < app.PhysicalLayer()->GetEntityCount(); ++i)
        players += std::string(app.PhysicalLayer()->GetEntityByIndex(i)->GetName()) == "player";
      EXPECT_EQ(players, 1);
      return false;
    }
    return true;
  });
  // Shows that the planted score really was in place when the first game was left.
  EXPECT_NE(run.output.find("\nscore= 5\n"), std::string::npos);
}

// A copy of the data set the test may damage while the game runs.
struct DataCopy {
  // Works on a copy because the tests delete map files, which must not happen to the data set
  // itself. As with the other temporary folder, dir stays empty on failure and the test has to
  // assert on it.
  DataCopy() {
    if (made.path.empty()) return;
    dir = made.path.string();
    for (const char* sub : {"level", "model"})
      std::filesystem::copy(std::string(KELVOX_DATA_DIR) + "/" + sub, dir + "/" + sub,
                            std::filesystem::copy_options::recursive);
  }
  TempDir made{"kelvox-data"};
  std::string dir;  // empty when no directory could be made
};

TEST(StateMachineTest, AMenuThatCannotBeBuiltAgainKeepsTheStateAndEscapeEndsAsAFailure) {
  DataCopy data;
  ASSERT_FALSE(data.dir.empty());
  // Starts false and is set at frame 10, so a run that dies before then fails the test.
  bool stayedInBrokenMenu = false;
  GameRunResult run = RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == 2) app.Send("menu", "enter_game");
        if (frame == 4) {
          // The map can be removed only after the first menu has been built from it. The return to
          // the menu has to read it again, and that second read is what fails.
          std::filesystem::remove(data.dir + "/level/startmenu");
          app.Key(kEscape, true);
        }
        if (frame == 10) {
          // The broken menu has its entity but no "status" property, so Property gives -999. The
          // application has to keep STATUS_MENU instead of taking the missing value for a status.
          stayedInBrokenMenu = std::string(app.LevelEntity()->GetName()) == "menu" &&
                               app.Status() == STATUS_MENU &&
                               app.Property(app.LevelEntity(), "status") == -999;
          app.Key(kEscape, true);
        }
        return true;
      },
      {"--data-dir=" + data.dir});
  EXPECT_EQ(CountOf(run.output, "Error loading Menu!"), 1) << run.output;
  EXPECT_TRUE(stayedInBrokenMenu) << "the missing status is not read as 0, quit";
  // Escape goes in at frame 10 and the callback never stops the run, so ending before frame 15
  // shows that the key still works without a complete menu.
  EXPECT_LT(run.frames, 15u) << "Escape ends the run";
  EXPECT_EQ(CountOf(run.output, "\nExiting from game\n"), 1);
  EXPECT_NE(run.exitStatus, 0) << "a run that lost its menu is no success";
}

TEST(StateMachineTest, AMissingLevelMapIsReportedOnce) {
  DataCopy data;
  ASSERT_FALSE(data.dir.empty());
  // Removed before the start: the menu does not need this map, so the failure appears when the
  // level is entered.
  std::filesystem::remove(data.dir + "/level/world");
  GameRunResult run = RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == 2) app.Send("menu", "enter_game");
        return frame < 6;
      },
      {"--data-dir=" + data.dir});
  // The message gives the path by the program's own /this name, not by the folder on disk. The run
  // covers several frames after the request, so a report repeated each frame would be counted.
  EXPECT_EQ(CountOf(run.output, "cannot read map '/this/level/world'"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "ERROR [KELVOX]: Can't find region or start position in region!"),
            1)
      << run.output;
}

}  // namespace

TEST(StateMachineTest, ALevelWhoseMapIsMissingGoesBackToTheMenuNamingTheFile) {
  DataCopy data;
  ASSERT_FALSE(data.dir.empty());
  std::filesystem::remove(data.dir + "/level/world");
  // Recorded inside the run and judged after it, so that the output can be shown with a failure.
  bool backInMenu = false;
  GameRunResult run = RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == 2) app.Send("menu", "enter_game");
        // Eight frames after the request leave time for both changes: into the level that cannot
        // be built, and back to the menu.
        if (frame == 10) {
          // The entity is tested for null first, since a failed build may leave none to ask for a
          // name.
          backInMenu = app.LevelEntity() && std::string(app.LevelEntity()->GetName()) == "menu" &&
                       app.Status() == STATUS_MENU;
          return false;
        }
        return true;
      },
      {"--data-dir=" + data.dir});
  EXPECT_TRUE(backInMenu) << run.output;
  EXPECT_NE(run.output.find("/this/level/world"), std::string::npos) << "names the file";
  EXPECT_EQ(CountOf(run.output, "The level could not be built; back to the menu"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "\nchange from level to menu\n"), 1);
}

TEST(StateMachineTest, PStopsGameTimeAndHoldsTheCharacterUntilPOrReturn) {
  // The values are collected during the run and compared afterwards. The flags that must end up
  // true start as false, so a run that stops early cannot pass by leaving the tick values equal at
  // 0.
  csTicks pausedAt = 0, stillAt = 0;
  csVector3 before, during;
  bool dimmed = false, runningAgain = false, unpausedInMenu = false;
  csTicks resumedAt = 0;
  RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    csRef<iVirtualClock> clock(csQueryRegistry<iVirtualClock>(app.Registry()));
    // Reads the player's present position on each call, and gives the zero vector if the player
    // has no linear movement.
    auto where = [&] {
      csRef<iPcLinearMovement> move(
          celQueryPropertyClassEntity<iPcLinearMovement>(app.PlayerEntity()));
      return move ? move->GetPosition() : csVector3();
    };
    if (frame == 2) app.Send("menu", "enter_game");
    if (frame == 30) app.Key('p', true);
    // The first readings are taken one frame after the press, when the pause is in force.
    // Releasing P here must not end it.
    if (frame == 31) {
      app.Key('p', false);
      pausedAt = clock->GetCurrentTicks();
      before = where();
      app.Key(CSKEY_UP, true);  // held back while paused
    }
    if (frame == 60) {
      stillAt = clock->GetCurrentTicks();
      during = where();
      csRef<iStateDumpRegistry> dumps(csQueryRegistry<iStateDumpRegistry>(app.Registry()));
      nlohmann::json root;
      dumps->DumpAll(root);
      // If the HUD's part has no "paused" entry, the default false makes the check below fail.
      dimmed = root["hud"].value("paused", false);
      // Up is let go before Return resumes the game.
      app.Key(CSKEY_UP, false);
      app.Key(CSKEY_ENTER, true);
    }
    if (frame == 61) app.Key(CSKEY_ENTER, false);
    if (frame == 70) {
      // Nine frames after Return the clock must have moved on from the value it held during the
      // pause.
      resumedAt = clock->GetCurrentTicks();
      runningAgain = !clock->IsPaused();
      // The second pause is still in force when Escape is pressed at frame 71; the check at frame
      // 80 then shows that leaving the level also released the clock.
      app.Key('p', true);  // paused again, then left for the menu
    }
    if (frame == 71) app.Key(kEscape, true);
    if (frame == 80) {
      unpausedInMenu = app.Status() == STATUS_MENU && !clock->IsPaused();
      return false;
    }
    return true;
  });
  // Ticks are compared exactly: 29 frames pass between the two readings, and not one tick may be
  // added.
  EXPECT_EQ(stillAt, pausedAt) << "no game time passes while paused";
  EXPECT_NEAR((during - before).Norm(), 0, 1e-5f) << "the character stood still";
  EXPECT_TRUE(dimmed) << "the HUD shows the pause";
  EXPECT_TRUE(runningAgain);
  EXPECT_GT(resumedAt, stillAt) << "Return went on";
  EXPECT_TRUE(unpausedInMenu) << "Escape still leaves for the menu, and time runs there";
}
