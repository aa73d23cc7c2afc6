// The player's projectile in a real level: launch, flight, kills, score,
// the slow phase of a shot and the explosions it leaves.
#include <cmath>

#include "entity/api/pc/tooltip.h"
#include "fight_support.h"

namespace {

// The frame in which the first shot is fired; the later frames of the test are counted from it.
constexpr unsigned long kShot = kSettled;
// The projectile's own point in the character's frame at launch.
const csVector3 kLaunch(0, 1, -0.5f);

// Unit vector of the facing in the horizontal plane: rotation 0 gives -Z, a quarter turn gives -X.
csVector3 ForwardOf(MainAppTestAccess& app) {
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(app.PlayerEntity()));
  float yrot = move->GetYRotation();
  return csVector3(-std::sin(yrot), 0, -std::cos(yrot));
}

// The score belongs to the level's entity, so this is for frames in which a level is loaded.
long Score(MainAppTestAccess& app) {
  return app.Property(app.PhysicalLayer()->FindEntity("level"), "score");
}

TEST(WeaponTest, AShotFliesAheadKillsEveryEnemyItTouchesAndScores) {
  csVector3 launch, forward, flightStart, flightLater, parked;
  // Flags start at the opposite of what is expected at the end, here and below, so a reading that
  // was not taken shows up as a failure.
  bool shownBeforeShot = true, shownAfterShot = false;
  // The pointers are kept across frames. That works because a killed enemy is hidden and moved
  // down, not removed, and can still be asked for its place later.
  iCelEntity *first = nullptr, *left = nullptr, *right = nullptr, *alreadyDead = nullptr;
  csVector3 firstPlace, deadPlace;
  std::vector<iCelEntity*> bystanders;
  long scoreAtSecondKill = -1, biggestJump = 0, lastScore = 0;
  csVector3 firstExplosion;
  size_t explosionsAfterKills = 0, explosionsLater = 0;
  std::string killsText;
  bool killsShown = false;
  bool bystandersShown = false, killedShown = true;
  csVector3 firstAfter, deadAfter;
  csVector3 relaunched;
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == kAskForGame) app.Send("menu", "enter_game");
    if (frame < kShot) return true;
    iCelEntity* weapon = app.PhysicalLayer()->FindEntity("weapon");
    if (frame == kShot) {
      // EXPECT does not stop the callback, so the null case has to end the run by hand before the
      // weapon is used.
      EXPECT_NE(weapon, nullptr);
      if (!weapon) return false;
      shownBeforeShot = IsShown(weapon);
      // No enemies of the spawner's, and none of these brought back.
      app.PhysicalLayer()->RemoveEntity(app.PhysicalLayer()->FindEntity("spawner"));
      parked = WorldPosition(weapon);
      // Taken before the key goes down, as the reference for where the projectile must appear.
      launch = AtPlayer(app, kLaunch);
      forward = ForwardOf(app);
      // In the projectile's path: one enemy, then two side by side, then one
      // already dead, then entities of other kinds.
      first = PlaceDummy(app, "bad2", launch + forward * 2.0f);
      firstPlace = WorldPosition(first);
      // The forward vector turned by a quarter in the horizontal plane. Facing (0, 0, -1) it gives
      // (-1, 0, 0), the character's left, with length 1 kept.
      csVector3 side(forward.z, 0, -forward.x);
      // Both stand at the same distance ahead and 0.2 to either side of the path, so the
      // projectile reaches them in the same frame.
      left = PlaceDummy(app, "bad2", launch + forward * 3.5f + side * 0.2f);
      right = PlaceDummy(app, "bad2", launch + forward * 3.5f - side * 0.2f);
      alreadyDead = PlaceDummy(app, "bad2", launch + forward * 5.0f);
      // A hidden mesh is what marks an enemy as dead to the shot.
      MeshOf(alreadyDead)->Hide();
      deadPlace = WorldPosition(alreadyDead);
      for (const char* name : {"shoot", "acid", "explosion"})
        bystanders.push_back(PlaceDummy(app, name, launch + forward * 6.5f));
      app.Key('s', true);
    }
    if (frame == kShot + 1) {
      app.Key('s', false);
      shownAfterShot = IsShown(weapon);
      flightStart = WorldPosition(weapon);
    }
    // 25 frames after flightStart was read, which is the span used in the speed check below.
    if (frame == kShot + 26) flightLater = WorldPosition(weapon);
    // The score is followed frame by frame because the end value cannot show how it was reached:
    // the first kill takes it from 0 to 1, the pair from 1 to 3 in one step of 2.
    long score = Score(app);
    biggestJump = std::max(biggestJump, score - lastScore);
    if (score == 3 && lastScore < 3) scoreAtSecondKill = score;
    lastScore = score;
    // At 16 ms a frame, 120 frames are 1.92 s, in which the projectile covers about 7.7 units.
    // That is beyond the last bystanders at 6.5, so everything in its path has been passed.
    if (frame == kShot + 120) {
      explosionsAfterKills = EntitiesNamed(app, "explosion").size();
      std::vector<iCelEntity*> booms = EntitiesNamed(app, "explosion");
      if (booms.size() > 1) firstExplosion = WorldPosition(booms[1]);  // [0] stands by
      csRef<iPcTooltip> tooltip(
          celQueryPropertyClassEntity<iPcTooltip>(app.PhysicalLayer()->FindEntity("level")));
      killsText = tooltip->GetText();
      killsShown = tooltip->IsVisible();
      killedShown = IsShown(first) || IsShown(left) || IsShown(right);
      firstAfter = WorldPosition(first);
      deadAfter = WorldPosition(alreadyDead);
      bystandersShown = true;
      for (iCelEntity* b : bystanders) bystandersShown = bystandersShown && IsShown(b);
    }
    // 5000 ms after the kills their explosions are gone; a new shot brings
    // the projectile back to the character.
    if (frame == kShot + 400) {
      // Frame 400 is 6.4 s after the shot. The pair at 3.5 units is reached within 0.9 s, so 5 s
      // later, at 5.9 s at the latest, the last of the explosions is due to be gone.
      explosionsLater = EntitiesNamed(app, "explosion").size();
      app.Key('s', true);
    }
    if (frame == kShot + 401) {
      app.Key('s', false);
      // Kept as the difference from the launch point, so its length is the error.
      relaunched = WorldPosition(weapon) - AtPlayer(app, kLaunch);
      return false;
    }
    return true;
  });

  EXPECT_FALSE(shownBeforeShot) << "parked hidden until the first shot";
  EXPECT_NEAR(parked.y, -100.0f, 1e-3f);
  EXPECT_TRUE(shownAfterShot);
  // One frame of flight is 4 * 0.016 = 0.064 units, which fits within the tolerance.
  EXPECT_LT((flightStart - launch).Norm(), 0.1f) << "launched from the character's chest";
  csVector3 flown = flightLater - flightStart;
  // The distance is measured along the facing: 25 frames of 16 ms at 4 units a second make 1.6
  // units.
  EXPECT_NEAR(csDot(flown, forward), 4.0f * 25 * 0.016f, 0.05f) << "4 units a second ahead";
  EXPECT_NEAR(flown.y, 0.0f, 1e-3f);

  EXPECT_FALSE(killedShown) << run.output;
  EXPECT_NEAR(firstAfter.y, firstPlace.y - 100.0f, 1e-3f) << "sent 100 units down";
  EXPECT_EQ(deadAfter.y, deadPlace.y) << "a dead enemy is not hit again";
  EXPECT_EQ(scoreAtSecondKill, 3);
  EXPECT_EQ(biggestJump, 2) << "both enemies side by side die in one frame";
  EXPECT_TRUE(bystandersShown) << "only \"bad2\" is an enemy";
  EXPECT_EQ(explosionsAfterKills, 4u) << "one explosion a kill, beside the stand-in";
  EXPECT_LT(HorizontalDistance(firstExplosion, firstPlace), 1e-3f) << "where the enemy stood";
  EXPECT_EQ(killsText, "KILLS 3");
  EXPECT_TRUE(killsShown);
  EXPECT_EQ(explosionsLater, 1u) << "the kills' explosions removed themselves";
  EXPECT_LT(relaunched.Norm(), 0.1f);
}

TEST(WeaponTest, AShotSlowsTheCharacterForHalfASecondAfterTheLastShot) {
  // No speed is negative, so -1 marks a set that was not read.
  struct Speeds {
    float move = -1, run = -1, turn = -1;
  };
  auto read = [](MainAppTestAccess& app) {
    csRef<iPcActorMove> m(celQueryPropertyClassEntity<iPcActorMove>(app.PlayerEntity()));
    return Speeds{m->GetMovementSpeed(), m->GetRunningSpeed(), m->GetRotationSpeed()};
  };
  Speeds during, afterFirstWouldEnd, after;
  csVector3 a, b, c, d;
  RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == kAskForGame) app.Send("menu", "enter_game");
    if (frame == kSettled) app.Key(CSKEY_UP, true);  // held throughout
    Tap(app, 's', frame, kSettled + 10);
    // The first slow phase would run from frame 10 to about 42, at 31 frames for half a second.
    // The second shot at 29 extends it to about 61. The readings are placed around these ends: 45
    // lies after the first but before the second, 50 to 60 inside the slow phase, 70 to 80 after
    // it.
    Tap(app, 's', frame, kSettled + 29);  // about 300 ms later
    if (frame == kSettled + 15) during = read(app);
    if (frame == kSettled + 45) afterFirstWouldEnd = read(app);
    if (frame == kSettled + 50) a = WorldPosition(app.PlayerEntity());
    if (frame == kSettled + 60) b = WorldPosition(app.PlayerEntity());
    if (frame == kSettled + 70) {
      after = read(app);
      c = WorldPosition(app.PlayerEntity());
    }
    if (frame == kSettled + 80) {
      d = WorldPosition(app.PlayerEntity());
      return false;
    }
    return true;
  });
  EXPECT_FLOAT_EQ(during.move, 0.1f);
  EXPECT_FLOAT_EQ(during.run, 0.1f);
  EXPECT_FLOAT_EQ(during.turn, 0.1f);
  EXPECT_FLOAT_EQ(afterFirstWouldEnd.move, 0.1f) << "the second shot re-armed the slow phase";
  EXPECT_FLOAT_EQ(after.move, 3.0f);
  EXPECT_FLOAT_EQ(after.run, 5.0f);
  EXPECT_FLOAT_EQ(after.turn, 1.75f);
  // Ten frames at speed 0.1 cover 0.016 units; at the normal speed of 3 they would cover 0.48,
  // well over the limit.
  EXPECT_LT(HorizontalDistance(a, b), 0.05f) << "crawling while slowed";
  // Up has been down since before the first shot, so the speed has to come back for a key that is
  // already held.
  EXPECT_NEAR(HorizontalDistance(c, d), 3.0f * 0.16f, 0.1f) << "walking again without a new key";
}

}  // namespace
