// The enemy's behaviour: the turn toward the player, stops and spits.
#include <cmath>

#include "fight_support.h"
#include "src/bbad.h"

namespace {

// Checks the enemy's behaviour at two levels. The turn rule and the target angle are static
// functions, tested directly with tables of angles and directions. The stopping and spitting are
// watched in a full game run: a callback looks at the world every frame and records stops, shots,
// positions and the frames at which things vanish. The expectations on those records come after
// the run has ended.
constexpr float kPi = 3.14159265358979f;

struct TurnCase {
  const char* label;
  // The angle still to turn, in radians.
  float delta;
  // The expected turning speed. Its size is always 10 here, and only the sign depends on the
  // angle.
  float omega;
};

class TurnRuleTest : public testing::TestWithParam<TurnCase> {};

// An angle beyond half a turn is shorter the other way round: 5.5 is the same as 5.5 − 2π, about
// −0.78, so it must give 10 just as −0.3 does.
TEST_P(TurnRuleTest, TurnsTheShorterWay) {
  EXPECT_EQ(BehaviourBad::TurnVelocity(GetParam().delta), GetParam().omega);
}

// The edges matter most: exactly π still counts as left and −π as right, while 3.2 and −3.2 lie
// just past them and change sign. Zero gives −10, not a standstill.
INSTANTIATE_TEST_SUITE_P(
    Deltas, TurnRuleTest,
    testing::Values(TurnCase{"smallLeft", 0.3f, -10}, TurnCase{"wrapsFromFarRight", -5.5f, -10},
                    TurnCase{"smallRight", -0.3f, 10}, TurnCase{"wrapsFromFarLeft", 5.5f, 10},
                    TurnCase{"none", 0.0f, -10}, TurnCase{"halfTurnLeft", kPi, -10},
                    TurnCase{"halfTurnRight", -kPi, 10}, TurnCase{"justPastHalfLeft", 3.2f, 10},
                    TurnCase{"justPastHalfRight", -3.2f, -10}),
    [](const testing::TestParamInfo<TurnCase>& info) { return info.param.label; });

TEST(BadTest, TargetRotationFacesThePlayer) {
  struct Case {
    float dx, dz, theta;
  };
  // The angles are compared as numbers, so the direction (0, −1) must give 2π and not 0. For (3,
  // 4), h is 5 and the angle is π + acos(0.8), about 3.785, whose −sin and −cos are 0.6 and 0.8.
  for (Case c : {Case{0, 1, kPi}, Case{0, -1, 2 * kPi}, Case{1, 0, 1.5f * kPi},
                 Case{-1, 0, 0.5f * kPi}, Case{3, 4, kPi + std::acos(0.8f)}}) {
    float h = std::hypot(c.dx, c.dz);
    float theta = BehaviourBad::TargetYRotation(c.dx, c.dz, h);
    EXPECT_NEAR(theta, c.theta, 1e-5f) << c.dx << "," << c.dz;
    // Facing θ means looking along (−sin θ, 0, −cos θ): toward the player.
    EXPECT_NEAR(-std::sin(theta), c.dx / h, 1e-5f);
    EXPECT_NEAR(-std::cos(theta), c.dz / h, 1e-5f);
  }
}

// An enemy finished by the spawner's own set-up, then put `distance` ahead
// of the character, facing away from it, unable to walk.
iCelEntity* MakeEnemy(MainAppTestAccess& app, float distance) {
  // Only pcmesh is asked for here. Once the spawner has handled its message the enemy must also
  // have its movement classes, or the function gives null.
  csRef<iCelEntity> made(app.PhysicalLayer()->CreateEntity(
      "spawn", app.BehaviourLayer(), "bad_behave", "pcmesh", static_cast<const char*>(nullptr)));
  iCelEntity* spawner = app.PhysicalLayer()->FindEntity("spawner");
  celSendMessage(app.PhysicalLayer(), spawner, "pcspawn_newentity", nullptr);
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(made));
  csRef<iPcActorMove> actor(celQueryPropertyClassEntity<iPcActorMove>(made));
  if (!move || !actor) return nullptr;
  csRef<iPcLinearMovement> playerMove(
      celQueryPropertyClassEntity<iPcLinearMovement>(app.PlayerEntity()));
  // Forward is −z in the character's frame, so −distance lies ahead of it. Sharing the character's
  // rotation turns the enemy's back to it, so the enemy has to turn before it can aim.
  move->SetPosition(AtPlayer(app, csVector3(0, 0.2f, -distance)), playerMove->GetYRotation(),
                    PlayerSector(app));
  // With speed 0 the enemy stays in place, but Forward still sets the walking state, which the
  // test reads to tell walking from stopped.
  actor->SetMovementSpeed(0);
  actor->Forward(true);
  return made;
}

TEST(BadTest, StoppedEnemiesSpitAtThePlayerHiddenOnesNever) {
  iCelEntity *enemy = nullptr, *dead = nullptr;
  int stops = 0, spits = 0, badPeriods = 0, spitsElsewhere = 0;
  // Starts true because MakeEnemy leaves the enemy walking, so the very first stop is counted as a
  // change.
  bool wasWalking = true;
  unsigned long stoppedAt = 0;
  std::vector<unsigned long> stopToSpit;
  std::vector<unsigned long> periodAfterSpit;
  iCelEntity* firstShot = nullptr;
  iCelEntity* firstAcid = nullptr;
  unsigned long firstShotAt = 0, firstShotGoneAt = 0, firstAcidGoneAt = 0;
  csVector3 enemyAt, playerAt, shotStart, shotVelocity;
  float shotYRot = 0, enemyYRot = 0, acidGap = 0, acidSpeed = 0;
  std::vector<iCelEntity*> knownShots;
  GameRunResult run = RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == kAskForGame) app.Send("menu", "enter_game");
        if (frame < kSettled) return true;
        iCelPlLayer* pl = app.PhysicalLayer();
        if (frame == kSettled) {
          enemy = MakeEnemy(app, 11);  // beyond the blast of a hit
          dead = MakeEnemy(app, 3);
          if (!enemy || !dead) return false;
          PutOutOfPlay(dead, PlayerSector(app));
          pl->RemoveEntity(pl->FindEntity("spawner"));  // these two only
          return true;
        }
        csRef<iPcActorMove> actor(celQueryPropertyClassEntity<iPcActorMove>(enemy));
        csRef<iPcTimer> timer(celQueryPropertyClassEntity<iPcTimer>(enemy));
        bool walking = actor->IsMovingForward();
        if (!walking && timer->GetWakeUpDelay() != 1000) ++badPeriods;
        if (wasWalking && !walking) {
          ++stops;
          stoppedAt = frame;
        }
        wasWalking = walking;

        // A shot is counted in the frame it first appears; the list of known shots keeps it from
        // being counted again while it flies.
        for (iCelEntity* shot : EntitiesNamed(app, "shoot")) {
          if (std::find(knownShots.begin(), knownShots.end(), shot) != knownShots.end()) continue;
          knownShots.push_back(shot);
          csVector3 at = WorldPosition(shot);
          // A new shot has flown at most about 0.16 in one frame, so one more than 0.5 away came
          // from somewhere else.
          if (HorizontalDistance(at, WorldPosition(enemy)) > 0.5f) ++spitsElsewhere;
          ++spits;
          // Frames are turned into milliseconds at 16 ms each.
          stopToSpit.push_back((frame - stoppedAt) * 16);
          // The timer's period matters only if the enemy is walking again; otherwise 500 is
          // stored, which the check after the run accepts.
          periodAfterSpit.push_back(walking ? timer->GetWakeUpDelay() : 500);
          if (!firstShot) {
            firstShot = shot;
            firstShotAt = frame;
            shotStart = at;
            csRef<iPcLinearMovement> m(celQueryPropertyClassEntity<iPcLinearMovement>(shot));
            shotVelocity = m->GetVelocity();
            shotYRot = m->GetYRotation();
            // Both places are taken in the same frame as the shot's velocity, so the aim can be
            // worked out again after the run.
            enemyAt = WorldPosition(enemy);
            playerAt = WorldPosition(app.PlayerEntity());
            csRef<iPcLinearMovement> em(celQueryPropertyClassEntity<iPcLinearMovement>(enemy));
            enemyYRot = em->GetYRotation();
            std::vector<iCelEntity*> acids = EntitiesNamed(app, "acid");
            firstAcid = acids.empty() ? nullptr : acids.back();
          }
        }
        if (firstShot && !firstShotGoneAt) {
          // FindEntity is asked first so that front() is not called on an empty list. This test
          // also comes before the branch below, which uses firstShot and needs it to exist still.
          if (!pl->FindEntity("shoot") || EntitiesNamed(app, "shoot").front() != firstShot) {
            firstShotGoneAt = frame;
          } else if (firstAcid && frame == firstShotAt + 10) {
            acidGap = (WorldPosition(firstAcid) - WorldPosition(firstShot)).Norm();
            csRef<iPcLinearMovement> am(celQueryPropertyClassEntity<iPcLinearMovement>(firstAcid));
            acidSpeed = am->GetVelocity().Norm();
          }
        }
        if (firstAcid && !firstAcidGoneAt) {
          std::vector<iCelEntity*> acids = EntitiesNamed(app, "acid");
          if (std::find(acids.begin(), acids.end(), firstAcid) == acids.end())
            firstAcidGoneAt = frame;
        }
        // Keep the character alive: a spit may reach it.
        csRef<iPcProperties> p(celQueryPropertyClassEntity<iPcProperties>(app.PlayerEntity()));
        p->SetProperty("lives", 1000L);
        return frame < kSettled + 2500;
      },
      {}, 2600);

  ASSERT_NE(enemy, nullptr) << run.output;
  EXPECT_GT(stops, 0) << "one tick in twenty stops";
  EXPECT_EQ(badPeriods, 0) << "a stopped enemy ticks every 1000 ms";
  // A stop in the last second of the run may not have reached its spit yet, so one may be missing.
  EXPECT_GE(spits, stops - 1);
  EXPECT_LE(spits, stops);
  EXPECT_EQ(spitsElsewhere, 0) << "the hidden enemy never spits";
  // The tolerance of 20 ms leaves room for one frame of 16 ms.
  for (unsigned long ms : stopToSpit) EXPECT_NEAR(static_cast<double>(ms), 1000.0, 20.0);
  for (unsigned long ms : periodAfterSpit) EXPECT_EQ(ms, 500u);

  ASSERT_NE(firstShot, nullptr);
  // Aimed from the enemy at 0.3 above the player, at speed 10, in its own
  // frame facing the player.
  float dx = playerAt.x - enemyAt.x, dz = playerAt.z - enemyAt.z;
  // The speed of 10 is shared out along the line of aim: with h = 4 and dy = 3, d is 5 and the
  // velocity would be (0, 6, −8).
  float h = std::hypot(dx, dz), dy = playerAt.y - enemyAt.y + 0.3f, d = std::hypot(h, dy);
  EXPECT_NEAR(shotVelocity.x, 0.0f, 1e-4f);
  EXPECT_NEAR(shotVelocity.y, 10 * dy / d, 0.05f);
  EXPECT_NEAR(shotVelocity.z, -10 * h / d, 0.05f);
  EXPECT_NEAR(shotYRot, BehaviourBad::TargetYRotation(dx, dz, h), 0.02f);
  EXPECT_NEAR(enemyYRot, shotYRot, 0.02f) << "the enemy has turned to face the player";
  csVector3 start(enemyAt.x, enemyAt.y + 0.5f, enemyAt.z);
  // The shot may already have flown for one frame when first seen, which is 10 × 0.016, plus a
  // small margin.
  EXPECT_LT((shotStart - start).Norm(), 10 * 0.016f + 0.01f) << "0.5 above the enemy";
  ASSERT_NE(firstAcid, nullptr);
  EXPECT_LT(acidGap, 1e-3f) << "the acid rides on its shot";
  EXPECT_EQ(acidSpeed, 0.0f) << "no path of its own";
  // 5000 ms is 312.5 frames, so both 312 frames (4992 ms) and 313 frames (5008 ms) pass.
  EXPECT_NEAR(static_cast<double>((firstShotGoneAt - firstShotAt) * 16), 5000.0, 20.0);
  EXPECT_NEAR(static_cast<double>((firstAcidGoneAt - firstShotAt) * 16), 5000.0, 20.0);
}

}  // namespace
