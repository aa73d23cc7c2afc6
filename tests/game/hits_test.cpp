// The character's hits and lives: what touches it, what a hit costs, the
// blast that clears the area and the end of the game after the third hit.
#include "entity/api/pc/tooltip.h"
#include "fight_support.h"

namespace {

// Half a turn: facing back toward the character.
constexpr float kTurn = 3.14159265f;
// Inside the character's hit box: its middle, a little ahead.
const csVector3 kTouching(0, 0.5f, -0.1f);

std::string LivesText(MainAppTestAccess& app) {
  csRef<iPcTooltip> t(celQueryPropertyClassEntity<iPcTooltip>(app.PlayerEntity()));
  return t ? t->GetText() : "";
}

TEST(HitsTest, ThreeHitsCostTwoLivesThenTheGameEnds) {
  std::vector<std::string> texts;
  std::vector<long> lives;
  std::vector<unsigned> hitters;
  bool sparedShown = false, backInMenu = false;
  size_t blastsBefore = 0, blastsAfter = 0;
  long livesWhileEnding = 0;
  // A hit every 20 frames: an enemy, then a shot, then an enemy.
  const char* names[] = {"bad2", "shoot", "bad2"};
  const unsigned long lastHit = kSettled + 40;
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == kAskForGame) app.Send("menu", "enter_game");
    if (frame < kSettled) return true;
    // No character after the settled frame means that the game is over. This must come before the
    // code below, which reads the character's position and properties.
    if (!app.PlayerEntity()) {
      backInMenu = true;
      return false;
    }
    for (int i = 0; i < 3; ++i) {
      if (frame == kSettled + 20 * i)
        hitters.push_back(PlaceDummy(app, names[i], AtPlayer(app, kTouching))->GetID());
      if (frame == kSettled + 20 * i + 1) {
        lives.push_back(app.Property(app.PlayerEntity(), "lives"));
        texts.push_back(LivesText(app));
      }
    }
    if (frame == lastHit) {
      // A bystander 4 units ahead, within a blast's reach. It is created after the hitter, which
      // is why the next frame takes it as the last `bad2` in the list.
      PlaceDummy(app, "bad2", AtPlayer(app, csVector3(0, 0, -4)));
      // Counted before this frame's touch is handled, so a blast caused by the third hit would
      // show as a difference in the next frame.
      blastsBefore = EntitiesNamed(app, "bigexplosion").size();
    }
    // The fatal hitter is still touching the next frame, while the game
    // ends: no blast, and no more lives lost.
    if (frame == lastHit + 1) {
      std::vector<iCelEntity*> enemies = EntitiesNamed(app, "bad2");
      sparedShown = !enemies.empty() && IsShown(enemies.back());
      blastsAfter = EntitiesNamed(app, "bigexplosion").size();
    }
    if (frame == lastHit + 2) livesWhileEnding = app.Property(app.PlayerEntity(), "lives");
    return frame < lastHit + 40;
  });
  EXPECT_EQ(lives, (std::vector<long>{1, 0, -1}));
  EXPECT_EQ(texts, (std::vector<std::string>{"LIVES 1", "LIVES 0", "YOU ARE DEAD"}));
  EXPECT_TRUE(sparedShown) << "no blast after the fatal hit";
  EXPECT_EQ(blastsAfter, blastsBefore);
  EXPECT_EQ(livesWhileEnding, -1);
  EXPECT_TRUE(backInMenu);
  EXPECT_EQ(CountOf(run.output, "REDUCING LIVES"), 3);
  ASSERT_EQ(hitters.size(), 3u);
  char first[64];
  std::snprintf(first, sizeof(first), "\nNAME: bad2 , ID: %u\n", hitters[0]);
  EXPECT_NE(run.output.find(first), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\nNAME: shoot , ID: "), std::string::npos);
  EXPECT_NE(run.output.find("\nscore= 0\n"), std::string::npos) << "the menu prints the score";
}

TEST(HitsTest, TheBlastHidesEnemiesShotsAndAcidWithinTenAndSparesTheRest) {
  struct Placed {
    const char* name;
    csVector3 at;  // in the character's frame
    bool hidden;   // expected after the blast
  };
  // Both sides of the radius of ten are covered: {6, 0, 6} lies about 8.5 away and is hidden,
  // while -10.6 and 11 lie outside. The explosion at 2 is well inside and stays, so the name
  // matters as well as the distance.
  const Placed placed[] = {
      {"bad2", {0, 0, -4}, true},  {"bad2", {6, 0, 6}, true},       {"shoot", {-3, 1, 0}, true},
      {"acid", {0, 1, 3}, true},   {"bad2", {0, 0, -10.6f}, false}, {"explosion", {2, 0, 0}, false},
      {"acid", {11, 0, 0}, false},
  };
  std::vector<iCelEntity*> entities;
  std::vector<bool> hiddenAfter;
  iCelEntity* hitter = nullptr;
  bool weaponShown = false, hitterShown = true;
  long livesAfterTwoAtOnce = 0, livesAfterAcidOnly = 0;
  csVector3 blastAt, playerAt;
  size_t blasts = 0;
  RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == kAskForGame) app.Send("menu", "enter_game");
    if (frame < kSettled) return true;
    if (frame == kSettled) {
      app.Key('s', true);  // the projectile in flight beside the character
      PlaceDummy(app, "acid", AtPlayer(app, kTouching));
    }
    if (frame == kSettled + 1) app.Key('s', false);
    if (frame == kSettled + 3) {
      // Read before the enemies are placed in this same frame, so their touch cannot have changed
      // it yet.
      livesAfterAcidOnly = app.Property(app.PlayerEntity(), "lives");
      for (const Placed& p : placed)
        entities.push_back(PlaceDummy(app, p.name, AtPlayer(app, p.at)));
      hitter = PlaceDummy(app, "bad2", AtPlayer(app, kTouching));
      // A second enemy 0.05 to the side touches in the same frame; a life taken per enemy would
      // leave 0 instead of 1.
      PlaceDummy(app, "bad2", AtPlayer(app, kTouching + csVector3(0.05f, 0, 0)));
      playerAt = WorldPosition(app.PlayerEntity());
    }
    if (frame == kSettled + 6) {
      livesAfterTwoAtOnce = app.Property(app.PlayerEntity(), "lives");
      for (iCelEntity* e : entities) hiddenAfter.push_back(!IsShown(e));
      weaponShown = IsShown(app.PhysicalLayer()->FindEntity("weapon"));
      hitterShown = IsShown(hitter);
      std::vector<iCelEntity*> big = EntitiesNamed(app, "bigexplosion");
      blasts = big.size();
      if (!big.empty()) blastAt = WorldPosition(big[0]);
      return false;
    }
    return true;
  });
  EXPECT_EQ(livesAfterAcidOnly, 2) << "acid alone costs nothing";
  EXPECT_EQ(livesAfterTwoAtOnce, 1) << "two enemies in one frame cost one life";
  ASSERT_EQ(hiddenAfter.size(), std::size(placed));
  for (size_t i = 0; i < hiddenAfter.size(); ++i)
    EXPECT_EQ(hiddenAfter[i], placed[i].hidden) << placed[i].name << " #" << i;
  EXPECT_FALSE(hitterShown) << "the hitter is blasted too, so it cannot hit again";
  EXPECT_TRUE(weaponShown) << "the projectile is neither a hit nor blasted";
  EXPECT_EQ(blasts, 1u);
  EXPECT_LT(HorizontalDistance(blastAt, playerAt), 0.1f);
}

}  // namespace

namespace {

TEST(HitsTest, AnEnemyWalkingIntoTheCharacterIsStoppedAndCostsALife) {
  iCelEntity* ant = nullptr;
  unsigned long hitFrame = 0;
  float closest = 1e9f;
  bool hadMesh = false;
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == kAskForGame) app.Send("menu", "enter_game");
    if (frame < kSettled) return true;
    iCelPlLayer* pl = app.PhysicalLayer();
    if (frame == kSettled) {
      // Made by the spawner's own set-up, then put 4 units ahead of the
      // character, facing it.
      csRef<iCelEntity> made(pl->CreateEntity("spawn", app.BehaviourLayer(), "bad_behave", "pcmesh",
                                              static_cast<const char*>(nullptr)));
      // The message has to go out while the spawner exists; the next line removes it, so that it
      // cannot act on the ant again during the run.
      celSendMessage(pl, pl->FindEntity("spawner"), "pcspawn_newentity", nullptr);
      pl->RemoveEntity(pl->FindEntity("spawner"));
      csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(made));
      csRef<iPcLinearMovement> playerMove(
          celQueryPropertyClassEntity<iPcLinearMovement>(app.PlayerEntity()));
      move->SetPosition(AtPlayer(app, csVector3(0, 0.3f, -4)), playerMove->GetYRotation() + kTurn,
                        PlayerSector(app));
      ant = made;
      // Only a bare mesh property class was asked for at creation, so a mesh here shows that the
      // set-up message took effect.
      hadMesh = MeshOf(made)->GetMesh() != nullptr;
    }
    // Lives start at 2, so the first reading of 1 marks the touch. From then on `closest` is no
    // longer updated and the run stops.
    if (!hitFrame && app.Property(app.PlayerEntity(), "lives") == 1) hitFrame = frame;
    if (!hitFrame)
      closest = std::min(closest,
                         HorizontalDistance(WorldPosition(ant), WorldPosition(app.PlayerEntity())));
    return !hitFrame && frame < kSettled + 200;
  });
  EXPECT_TRUE(hadMesh) << run.output;
  // Stops the test on zero, since the unsigned subtraction below would wrap round to a huge time.
  // The limit of 1600 ms is 100 frames; 4 units at 3 a second are about 1333 ms, or 83 frames.
  ASSERT_NE(hitFrame, 0u) << "the walking enemy never touched the character";
  // 4 units at 3 a second, less the bodies: a little over a second.
  EXPECT_LT((hitFrame - kSettled) * 16, 1600u);
  EXPECT_GE(closest, 0.45f) << "the colliders keep the bodies apart";
  EXPECT_NE(run.output.find("\nNAME: bad2 , ID: "), std::string::npos);
}

}  // namespace
