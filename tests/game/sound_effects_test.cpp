// The game's sound effects on the null sound output: each starts where its
// event happens (the shot at the launch point, the explosion where the
// enemy stood, the jump, hit and blast at the character, a click at the
// listener), and a missing or bad effect file costs only that sound.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/api/dump.h"
#include "fight_support.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEscape = 27;
const csVector3 kLaunch(0, 1, -0.5f);       // the projectile's start, in the character's frame
const csVector3 kTouching(0, 0.5f, -0.1f);  // inside the character's hit box
const csVector3 kEnemyAhead(0, 1, -2.5f);   // in the shot's path
constexpr float kSamePlace = 0.05f;         // how far a sound may start from its place
constexpr unsigned long kShot = kSettled;   // frames of the run below
constexpr unsigned long kJump = kSettled + 60;
constexpr unsigned long kHit = kSettled + 90;
constexpr unsigned long kEnd = kSettled + 100;

struct Heard {
  csVector3 position;
  unsigned long frame = 0;
};

// Every effect in the dump that was not there the frame before, by name,
// with the frame it was first seen in (the first of each name only).
class EffectWatch {
 public:
  void Look(MainAppTestAccess& app, unsigned long frame) {
    csRef<iStateDumpRegistry> dumps(csQueryRegistry<iStateDumpRegistry>(app.Registry()));
    nlohmann::json root = nlohmann::json::object();
    dumps->DumpAll(root);
    // A voice is known by its name and place; how loud it is heard changes.
    nlohmann::json now = nlohmann::json::array();
    for (const auto& e : root["effects"]) {
      nlohmann::json voice = {e["name"], e["position"]};
      now.push_back(voice);
      if (std::find(before.begin(), before.end(), voice) != before.end()) continue;
      std::string name = e["name"];
      if (!started.count(name))
        started[name] = {csVector3(e["position"][0], e["position"][1], e["position"][2]), frame};
    }
    before = now;
  }
  std::map<std::string, Heard> started;

 private:
  nlohmann::json before = nlohmann::json::array();
};

TEST(SoundEffectsGameTest, EachSoundStartsAtTheEntityThatMakesIt) {
  EffectWatch watch;
  csVector3 launch, enemyAt, playerAtJump, hitBox, playerAtHit;
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == kAskForGame) app.Send("menu", "enter_game");
    watch.Look(app, frame);
    if (frame < kShot) return true;
    if (frame == kShot) {
      // No enemies of the spawner's: only the stand-ins below.
      app.PhysicalLayer()->RemoveEntity(app.PhysicalLayer()->FindEntity("spawner"));
      launch = AtPlayer(app, kLaunch);
      enemyAt = WorldPosition(PlaceDummy(app, "bad2", AtPlayer(app, kEnemyAhead)));
    }
    Tap(app, 's', frame, kShot);
    Tap(app, 'd', frame, kJump);
    if (frame == kJump) playerAtJump = WorldPosition(app.PlayerEntity());
    if (frame == kHit) {
      PlaceDummy(app, "bad2", AtPlayer(app, kTouching));
      playerAtHit = WorldPosition(app.PlayerEntity());
    }
    return frame < kEnd;
  });
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(run.output.find("sound file"), std::string::npos) << run.output;

  struct Expected {
    const char* name;
    csVector3 at;
    unsigned long after;  // started in the frame after this one
  };
  // The hit plays at the middle of the character's hit box; the blast at its feet.
  const Expected expected[] = {
      {"shot", launch, kShot},
      {"explosion", enemyAt, kShot},
      {"jump", playerAtJump, kJump},
      {"hit", playerAtHit, kHit},
      {"bigexplosion", playerAtHit, kHit},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    auto found = watch.started.find(e.name);
    ASSERT_NE(found, watch.started.end());
    EXPECT_GT(found->second.frame, e.after);
    if (std::string(e.name) == "hit")
      EXPECT_LT(HorizontalDistance(found->second.position, e.at), 0.5f) << "inside the hit box";
    else
      EXPECT_LT((found->second.position - e.at).Norm(), kSamePlace);
  }
  EXPECT_LE(watch.started["shot"].frame, kShot + 2) << "heard as the shot leaves";
  EXPECT_LE(watch.started["jump"].frame, kJump + 2);
  EXPECT_LE(watch.started["hit"].frame, kHit + 2);
  ASSERT_TRUE(watch.started.count("button"));
  EXPECT_LE(watch.started["button"].frame, kAskForGame + 2) << "the menu's NEW GAME";
}

// A copy of the data set with some effect files taken away or spoiled.
class SpoiledSounds {
 public:
  SpoiledSounds() {
    if (made.path.empty()) return;
    dir = made.path;
    // A copy: the file system does not follow links.
    fs::copy(KELVOX_DATA_DIR, dir, fs::copy_options::recursive);
    fs::remove(dir / "sfx" / "shot.ogg");
    fs::remove(dir / "sfx" / "jump.ogg");
    std::ofstream(dir / "sfx" / "jump.ogg") << "not a sound\n";
  }
  TempDir made{"kelvox-sfx"};
  fs::path dir;  // empty when no directory could be made
};

TEST(SoundEffectsGameTest, AMissingOrBadFileSilencesOnlyItsSoundWithOneMessage) {
  SpoiledSounds data;
  ASSERT_FALSE(data.dir.empty());
  EffectWatch watch;
  GameRunResult run = RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == kAskForGame) app.Send("menu", "enter_game");
        watch.Look(app, frame);
        Tap(app, 's', frame, kShot);
        Tap(app, 'd', frame, kShot + 10);
        return frame < kShot + 20;
      },
      {"--data-dir=" + data.dir.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "sfx/shot.ogg"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "sfx/jump.ogg"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "sound file"), 2) << run.output;
  EXPECT_FALSE(watch.started.count("shot"));
  EXPECT_FALSE(watch.started.count("jump"));
  EXPECT_TRUE(watch.started.count("button")) << "the other sounds still play";
}

TEST(SoundEffectsGameTest, TheLevelsSoundsLoadWithTheFirstLevelOnly) {
  SpoiledSounds data;
  ASSERT_FALSE(data.dir.empty());
  // The menu twice and the level twice: a bad file is reported once.
  constexpr unsigned long kFirstLevel = 2, kBackToMenu = 6, kSecondLevel = 8, kEnd = 12;
  auto registered = [](MainAppTestAccess& app, const char* name) {
    csRef<iSndSysEffects> effects(csQueryRegistry<iSndSysEffects>(app.Registry()));
    return effects && effects->IsRegistered(name);
  };
  GameRunResult run = RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == 1) {
          EXPECT_TRUE(registered(app, "button")) << "the menu's click";
          EXPECT_FALSE(registered(app, "explosion")) << "a level sound loaded for the menu";
        }
        if (frame == kFirstLevel || frame == kSecondLevel) app.Send("menu", "enter_game");
        if (frame == kFirstLevel + 2) {
          EXPECT_TRUE(registered(app, "explosion"));
        }
        if (frame == kBackToMenu) app.Key(kEscape, true);
        return frame < kEnd;
      },
      {"--data-dir=" + data.dir.string()});
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(CountOf(run.output, "\nchange from menu to level\n"), 2) << run.output;
  EXPECT_EQ(CountOf(run.output, "sfx/shot.ogg"), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "sfx/jump.ogg"), 1) << run.output;
}

}  // namespace
