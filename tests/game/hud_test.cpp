// The fight's HUD as the state dump shows it: which threats get which
// indicator, where a hit came from, and the end of a game and the best
// scores on the menu.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/api/dump.h"
#include "entity/api/pc/properties.h"
#include "fight_support.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr float kPi = 3.14159265f;

// Takes a fresh dump of the whole state and returns its `hud` part. When the dump has no such
// part, indexing gives a JSON null, not an error, which a test can check for.
nlohmann::json Hud(MainAppTestAccess& app) {
  csRef<iStateDumpRegistry> dumps(csQueryRegistry<iStateDumpRegistry>(app.Registry()));
  nlohmann::json root;
  dumps->DumpAll(root);
  return root["hud"];
}

float PlayerYRotation(MainAppTestAccess& app) {
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(app.PlayerEntity()));
  return move->GetYRotation();
}

TEST(HudTest, ShowsAntsOutOfSightWithinReachAndSpitsComingAtTheCharacter) {
  unsigned behindNear = 0, behindFar = 0, spitAt = 0, spitAway = 0;
  nlohmann::json hud;
  RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == kAskForGame) app.Send("menu", "enter_game");
    if (frame == kSettled) {
      iSector* sector = PlayerSector(app);
      float yrot = PlayerYRotation(app);
      // The character looks along its own negative z, so both ants stand behind it: one 20 away,
      // the other 70, beyond the reach that earns an out-of-sight ant an indicator.
      behindNear = PlaceDummy(app, "bad2", AtPlayer(app, {0, 0, 20}))->GetID();
      behindFar = PlaceDummy(app, "bad2", AtPlayer(app, {0, 0, 70}))->GetID();
      // Two spits 20 units to the left: one flying at the character, one
      // flying away from it.
      for (bool coming : {true, false}) {
        EffectRecipe spit;
        spit.name = "shoot";
        spit.position = AtPlayer(app, {-20, 0.6f, 0});
        // The velocity below is in the spit's own frame, where -z is forward. With a character yaw
        // of 0, a yaw of -90 degrees turns (0, 0, -10) into (10, 0, 0), which leads from x = -20
        // toward the character; +90 degrees sends the other spit away.
        spit.yRotation = yrot + (coming ? -kPi / 2 : kPi / 2);
        spit.sector = sector;
        spit.hasVelocity = true;
        spit.velocity = csVector3(0, 0, -10);
        spit.creationError = "spit";
        iCelEntity* made = CreateEffect(app.PhysicalLayer(), app.BehaviourLayer(), spit);
        (coming ? spitAt : spitAway) = made ? made->GetID() : 0;
      }
    }
    if (frame == kSettled + 2) {
      hud = Hud(app);
      return false;
    }
    return true;
  });
  ASSERT_TRUE(hud.is_object());
  // Both spits share a name, so indicators are matched by entity ID; null means the target has
  // none. The pointer leads into `hud`, which outlives it.
  auto find = [&](unsigned id) -> const nlohmann::json* {
    for (const auto& item : hud["indicators"])
      if (item["target"] == id) return &item;
    return nullptr;
  };
  const nlohmann::json* near = find(behindNear);
  ASSERT_NE(near, nullptr) << hud.dump();
  EXPECT_EQ((*near)["kind"], "enemy");
  EXPECT_EQ((*near)["style"], "edge");
  // Directly behind can read as 180 or -180, hence the absolute value.
  EXPECT_NEAR(std::fabs((*near)["bearing"].get<float>()), 180, 2);
  EXPECT_NEAR((*near)["distance"].get<float>(), 20, 1);
  EXPECT_GT((*near)["y"].get<float>(), 600) << "behind: on the bottom edge";
  EXPECT_EQ(find(behindFar), nullptr) << "out of spit reach and out of sight";

  const nlohmann::json* spit = find(spitAt);
  ASSERT_NE(spit, nullptr) << hud.dump();
  EXPECT_EQ((*spit)["kind"], "spit");
  EXPECT_EQ((*spit)["style"], "edge") << "from the left, off screen";
  EXPECT_NEAR((*spit)["bearing"].get<float>(), 90, 3);
  // 20 units at 10 a second give 2 seconds.
  EXPECT_NEAR((*spit)["eta"].get<float>(), 2.0f, 0.1f);
  EXPECT_EQ(find(spitAway), nullptr) << "a spit flying away is no threat";
}

TEST(HudTest, AHitSaysFromWhereAndTheMenuShowsTheEndOfTheGame) {
  nlohmann::json afterHit, menu;
  long lives = 0;
  GameRunResult run = RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == kAskForGame) app.Send("menu", "enter_game");
        // An ant touches the character's right side, again and again.
        if (frame >= kSettled && app.PlayerEntity() && frame % 40 == 0)
          PlaceDummy(app, "bad2", AtPlayer(app, {0.2f, 0.5f, 0}));
        // Only the first hit is kept: once `afterHit` is filled this is skipped, though ants go on
        // arriving every 40 frames until the game ends.
        if (app.PlayerEntity() && afterHit.is_null() &&
            app.Property(app.PlayerEntity(), "lives") < 2) {
          afterHit = Hud(app);
          lives = app.Property(app.PlayerEntity(), "lives");
        }
        // The character is also missing on the first menu, so only frames after the settled one
        // count as the end of the game.
        if (!app.PlayerEntity() && frame > kSettled) {
          menu = Hud(app);
          return false;
        }
        return true;
      },
      {}, 600);
  ASSERT_TRUE(afterHit.contains("last_hit")) << afterHit.dump() << run.output;
  EXPECT_EQ(lives, 1);
  EXPECT_EQ(afterHit["last_hit"]["by"], "enemy");
  EXPECT_NEAR(afterHit["last_hit"]["bearing"].get<float>(), -90, 10) << "from the right";
  ASSERT_TRUE(menu.contains("game_over")) << menu.dump();
  EXPECT_EQ(menu["game_over"]["kills"], 0);
  EXPECT_TRUE(menu["indicators"].empty());
}

}  // namespace

namespace {

// The player's data folder for one test, put back after.
class DataHome {
 public:
  explicit DataHome(const std::string& path) {
    // An unset and an empty variable both leave `saved` empty, and the destructor then unsets it
    // in either case.
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved = old;
    setenv("XDG_DATA_HOME", path.c_str(), 1);
  }
  ~DataHome() {
    if (saved.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", saved.c_str(), 1);
  }

 private:
  std::string saved;
};

// Plays two games, scoring 7 and then 3, each ended with Escape; gives the
// HUD's scores on the menu at the start and after each game.
std::vector<nlohmann::json> PlayTwoGames() {
  std::vector<nlohmann::json> menus;
  const long played[] = {7, 3};
  size_t game = 0;
  unsigned long entered = 0;
  RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        bool inMenu = !app.PlayerEntity();
        // One reading for each visit to the menu: `game` rises only with Escape, so after 0, 1 and
        // 2 games the list grows to 1, 2 and 3 entries. This stands before the stop check so that
        // the last menu is read too.
        if (inMenu && frame > 1 && menus.size() == game) menus.push_back(Hud(app)["scores"]);
        if (game == 2) return false;
        if (inMenu && frame % 10 == 0) app.Send("menu", "enter_game");
        if (!inMenu && !entered) entered = frame;
        if (entered && frame == entered + 20) {
          csRef<iPcProperties> props(celQueryPropertyClassEntity<iPcProperties>(app.LevelEntity()));
          // Written straight into the level's property, so no enemy has to be shot to reach 7 or
          // 3.
          props->SetProperty("score", played[game]);
          app.Key(27, true);
          app.Key(27, false);
          ++game;
          entered = 0;
        }
        return true;
      },
      {}, 900);
  return menus;
}

TEST(HudTest, TheMenuShowsTheLastAndTheBestScoreAndTheNextRunStillDoes) {
  TempDir home;
  // Built after `home` and so destroyed first: the variable is put back before `home` goes.
  DataHome data(home.path.string());
  std::vector<nlohmann::json> menus = PlayTwoGames();
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_TRUE(menus[0].is_null()) << "no scores before the first game: " << menus[0];
  EXPECT_EQ(menus[1], (nlohmann::json{{"last", 7}, {"best", 7}}));
  EXPECT_EQ(menus[2], (nlohmann::json{{"last", 3}, {"best", 7}}));

  std::ifstream file(home.File("kelvox/scores"));
  std::string first, second;
  std::getline(file, first);
  std::getline(file, second);
  // Only the score and the space after it are compared; the rest of each line is left open. The
  // best score, 7, stands above the later 3.
  EXPECT_EQ(first.substr(0, 2), "7 ");
  EXPECT_EQ(second.substr(0, 2), "3 ");

  // The same data folder serves a second run, whose first menu is read before a game is played.
  std::vector<nlohmann::json> next = PlayTwoGames();
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next[0]["best"], 7) << "the next run starts with the kept scores";
}

}  // namespace
