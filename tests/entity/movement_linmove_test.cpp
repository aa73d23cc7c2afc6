// The linear movement: placing, moving by velocity in the entity's own frame
// (through everything without collision; walking with it), turning toward a
// Y rotation the shorter way, following an anchor.
#include <gtest/gtest.h>

#include <cmath>

#include "entity/api/pc/solid.h"
#include "movement_env.h"

namespace {

constexpr float kPi = 3.14159265f;
// The player's collision dimensions.
const csVector3 kBody(0.5f, 0.8f, 0.5f), kLegs(0.5f, 0.4f, 0.5f);

// An entity with an empty mesh and a linear movement, placed at `pos`.
csRef<iCelEntity> Mover(MovementEnv& env, const char* name, const csVector3& pos, float yrot) {
  csRef<iCelEntity> e = env.Entity(name, "pcmesh", "pclinearmovement");
  Pc<iPcMesh>(e)->CreateEmptyThing();
  Pc<iPcLinearMovement>(e)->SetPosition(pos, yrot, env.sector);
  return e;
}

float ShortestTurn(float from, float to) {
  float d = std::fmod(to - from, 2 * kPi);
  if (d < 0) d += 2 * kPi;
  return d > kPi ? d - 2 * kPi : d;
}

TEST(LinearMovementTest, WithoutCollisionMovesByVelocityThroughWallsWithoutGravity) {
  MovementEnv env;
  env.AddFloor(0);
  env.AddBox("wall", csBox3(-3.5f, 0, -5, -3, 5, 5));
  env.Loaded();
  // Y rotation π/2 faces −X, toward the wall.
  csRef<iCelEntity> ghost = Mover(env, "ghost", {0, 1, 0}, kPi / 2);
  csRef<iPcLinearMovement> move = Pc<iPcLinearMovement>(ghost);
  move->SetVelocity({0, 0.5f, -2});  // forward and a little up, in its own frame
  env.Frames(125);                   // 2 s
  csVector3 pos = move->GetPosition();
  EXPECT_NEAR(pos.x, -4.0f, 1e-3f) << "straight through the wall";
  EXPECT_NEAR(pos.y, 2.0f, 1e-3f) << "no gravity, its own vertical speed";
  EXPECT_NEAR(pos.z, 0.0f, 1e-4f);
  EXPECT_FALSE(move->IsOnGround());
  iMeshWrapper* mesh = Pc<iPcMesh>(ghost)->GetMesh();
  EXPECT_TRUE(mesh->GetMovable()->GetPosition() == pos) << "the mesh is where the movement says";
}

TEST(LinearMovementTest, PlacementIsTheMeshOriginWithItsRotationAndSector) {
  MovementEnv env;
  csRef<iCelEntity> e = Mover(env, "placed", {1, 2, 3}, 6.28f);
  csRef<iPcLinearMovement> move = Pc<iPcLinearMovement>(e);
  csVector3 pos;
  float yrot = 0;
  iSector* sector = nullptr;
  move->GetLastPosition(pos, yrot, sector);
  EXPECT_TRUE(pos == csVector3(1, 2, 3));
  EXPECT_EQ(yrot, 6.28f) << "the rotation exactly as given";
  EXPECT_EQ(sector, env.sector);
  iMovable* movable = Pc<iPcMesh>(e)->GetMesh()->GetMovable();
  EXPECT_EQ(movable->GetSectors().front(), env.sector);
  csVector3 forward = movable->GetTransform().This2Other({0, 0, -1}) - movable->GetPosition();
  EXPECT_NEAR(forward.x, -std::sin(6.28f), 1e-5f);
  EXPECT_NEAR(forward.z, -std::cos(6.28f), 1e-5f);

  // Placed before its mesh exists: the mesh takes the place when made.
  csRef<iCelEntity> late = env.Entity("late", "pcmesh", "pclinearmovement");
  Pc<iPcLinearMovement>(late)->SetPosition({5, 0, 5}, kPi, env.sector);
  Pc<iPcMesh>(late)->CreateEmptyThing();
  env.Frame();
  EXPECT_TRUE(Pc<iPcMesh>(late)->GetMesh()->GetMovable()->GetPosition() == csVector3(5, 0, 5));
  EXPECT_EQ(Pc<iPcLinearMovement>(late)->GetYRotation(), kPi);
}

TEST(LinearMovementTest, TurnsAtMinusOmegaWithoutATarget) {
  MovementEnv env(10);
  csRef<iCelEntity> e = Mover(env, "spinner", {0, 0, 0}, 0);
  csRef<iPcLinearMovement> move = Pc<iPcLinearMovement>(e);
  move->SetAngularVelocity({0, -1.75f, 0});  // negative ω: toward larger Y rotations
  env.Frames(100);                           // 1 s
  EXPECT_NEAR(move->GetYRotation(), 1.75f, 1e-3f);
  move->SetAngularVelocity({0, 1.0f, 0});
  env.Frames(200);  // 2 s back, through 0
  EXPECT_NEAR(move->GetYRotation(), 2 * kPi - 0.25f, 1e-3f) << "kept within [0, 2π)";
}

struct TurnCase {
  const char* label;
  float start, target, omega;
  int direction;  // +1: the Y rotation rises, −1: it falls
};

class TurnToTargetTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnToTargetTest, TurnsTheShortWayAndStopsExactlyAtTheTarget) {
  const TurnCase& c = GetParam();
  MovementEnv env(16);
  csRef<iCelEntity> e = Mover(env, "turner", {0, 0, 0}, c.start);
  csRef<iPcLinearMovement> move = Pc<iPcLinearMovement>(e);
  move->SetAngularVelocity({0, c.omega, 0}, {0, c.target, 0});
  float previous = move->GetYRotation();
  float travelled = 0;
  for (int i = 0; i < 400 && move->GetYRotation() != c.target; ++i) {
    env.Frame();
    float now = move->GetYRotation();
    float step = ShortestTurn(previous, now);
    EXPECT_GE(step * static_cast<float>(c.direction), 0.0f) << "frame " << i;
    travelled += std::fabs(step);
    previous = now;
  }
  EXPECT_EQ(move->GetYRotation(), c.target);
  EXPECT_NEAR(travelled, std::fabs(ShortestTurn(c.start, c.target)), 1e-3f) << "no overshoot";
  EXPECT_TRUE(move->GetAngularVelocity() == csVector3(0, 0, 0)) << "the turn has ended";
  env.Frames(10);
  EXPECT_EQ(move->GetYRotation(), c.target) << "and stays there";
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnToTargetTest,
                         ::testing::Values(TurnCase{"Up", 0.0f, 1.0f, -10, +1},
                                           TurnCase{"Down", 1.0f, 0.0f, 10, -1},
                                           TurnCase{"UpThroughFullCircle", 6.28f, 0.3f, -10, +1},
                                           TurnCase{"DownThroughZero", 0.3f, 6.0f, 10, -1},
                                           TurnCase{"SlowHalfTurn", 3.0f, 3.14159f, -1.75f, +1},
                                           TurnCase{"ToFullCircle", 4.0f, 6.2831853f, -10, +1}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                           return info.param.label;
                         });

TEST(LinearMovementTest, WithCollisionFallsStandsAndWalksInItsOwnFrame) {
  MovementEnv env;
  env.AddFloor(0);
  env.AddBox("wall", csBox3(-3.5f, 0, -5, -3, 5, 5));
  env.Loaded();
  csRef<iCelEntity> e = Mover(env, "walker", {0, 3, 0}, kPi / 2);
  csRef<iPcLinearMovement> move = Pc<iPcLinearMovement>(e);
  EXPECT_TRUE(move->InitCD(kBody, kLegs, {0, 0, 0}, nullptr));
  env.Run(1.5f);
  EXPECT_TRUE(move->IsOnGround());
  EXPECT_NEAR(move->GetPosition().y, 0.0f, 0.03f) << "the position is the feet";
  csRef<iPcCollisionDetection> colldet = Pc<iPcCollisionDetection>(e);
  EXPECT_FALSE(colldet.IsValid()) << "no pccolldet on this entity";

  move->SetVelocity({0, 0, -3});  // forward: −X at Y rotation π/2
  env.Run(2.0f);
  csVector3 pos = move->GetPosition();
  EXPECT_NEAR(pos.x, -3.0f + 0.25f, 0.03f) << "up against the wall, not through it";
  EXPECT_NEAR(pos.z, 0.0f, 1e-3f);
  EXPECT_NEAR(pos.y, 0.0f, 0.03f);
}

TEST(LinearMovementTest, HiddenWalkerStandsStillAndGoesOnWhenShown) {
  MovementEnv env;
  env.AddFloor(0);
  env.Loaded();
  // In the air, walking forward: −Z at Y rotation 0.
  csRef<iCelEntity> e = Mover(env, "walker", {0, 3, 0}, 0);
  csRef<iPcLinearMovement> move = Pc<iPcLinearMovement>(e);
  csRef<iPcMesh> mesh = Pc<iPcMesh>(e);
  ASSERT_TRUE(move->InitCD(kBody, kLegs, {0, 0, 0}, nullptr));
  move->SetVelocity({0, 0, -3});
  mesh->Hide();
  env.Run(1.0f);
  EXPECT_TRUE(move->GetPosition() == csVector3(0, 3, 0)) << "neither falls nor walks";
  // Put out of play the way the game does it: moved down by the mesh.
  mesh->MoveMesh(env.sector, {0, -100, 0});
  env.Run(1.0f);
  EXPECT_TRUE(move->GetPosition() == csVector3(0, -100, 0)) << "no endless fall below the map";

  move->SetPosition({0, 3, 0}, 0, env.sector);
  mesh->Show();
  env.Run(2.0f);
  csVector3 pos = move->GetPosition();
  EXPECT_TRUE(move->IsOnGround()) << "falls again once shown";
  EXPECT_NEAR(pos.y, 0.0f, 0.03f);
  EXPECT_LT(pos.z, -3.0f) << "walks on with the velocity it kept";
}

TEST(LinearMovementTest, LongFramesStayFiniteAndAboveTheGround) {
  MovementEnv env(1000);  // a whole second a frame, ten times the real clock's cap
  env.AddFloor(0);
  env.Loaded();
  csRef<iCelEntity> e = Mover(env, "slow", {0, 50, 0}, 0);
  csRef<iPcLinearMovement> move = Pc<iPcLinearMovement>(e);
  move->InitCD(kBody, kLegs, {0, 0, 0}, nullptr);
  move->SetVelocity({0, 0, -3});
  for (int i = 0; i < 10; ++i) {
    env.Frame();
    ASSERT_TRUE(move->GetPosition().IsFinite());
    EXPECT_GE(move->GetPosition().y, -0.02f);
  }
  EXPECT_TRUE(move->IsOnGround());
}

TEST(LinearMovementTest, AnchoredEntityRidesOnItsAnchor) {
  MovementEnv env;
  csRef<iCelEntity> shot = Mover(env, "shoot", {0, 1, 0}, 0);
  csRef<iCelEntity> acid = Mover(env, "acid", {0, 1, 0}, 0);
  Pc<iPcLinearMovement>(acid)->SetAnchor(Pc<iPcMesh>(shot));
  Pc<iPcLinearMovement>(shot)->SetVelocity({0, 0, -10});
  env.Frames(50);
  csVector3 a = Pc<iPcLinearMovement>(shot)->GetPosition();
  csVector3 b = Pc<iPcLinearMovement>(acid)->GetPosition();
  EXPECT_LT(a.z, -7.0f);
  EXPECT_NEAR((a - b).Norm(), 0.0f, 1e-4f) << "the acid is where the collider is";
  EXPECT_TRUE(Pc<iPcLinearMovement>(acid)->GetVelocity() == csVector3(0, 0, 0));
}

}  // namespace

// Following the ground without collision: the height over the ground taken
// at placement is kept over hills, up and down, in either direction; with
// no reach set, or beyond the ground's edge, the entity flies straight.
struct GroundFollowCase {
  const char* label;
  float reach;
  float yrot;
  bool follows;
};

class GroundFollowTest : public ::testing::TestWithParam<GroundFollowCase> {};

TEST_P(GroundFollowTest, KeepsItsHeightOverTheHillsWithinReach) {
  const GroundFollowCase& c = GetParam();
  MovementEnv env;
  env.AddHills();
  env.Loaded();
  const float start = MovementEnv::HillHeight(0, 0) + 1.0f;
  csRef<iCelEntity> shot = env.Entity("shot", "pcmesh", "pclinearmovement");
  Pc<iPcMesh>(shot)->CreateEmptyThing();
  csRef<iPcLinearMovement> move = Pc<iPcLinearMovement>(shot);
  move->SetGroundFollow(c.reach);
  move->SetPosition({0, start, 0}, c.yrot, env.sector);
  move->SetVelocity({0, 0, -4});
  float worst = 0;
  for (int frame = 0; frame < 250; ++frame) {  // 4 s, 16 units
    env.Frame();
    csVector3 at = move->GetPosition();
    float over = c.follows ? at.y - env.HillSurface(at.x, at.z) : at.y - start;
    worst = std::max(worst, std::fabs(over - (c.follows ? 1.0f : 0.0f)));
  }
  EXPECT_LT(worst, 0.05f) << (c.follows ? "one unit over the ground all the way" : "level");
  EXPECT_FLOAT_EQ(move->GetGroundFollow(), c.reach);
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, GroundFollowTest,
    ::testing::Values(GroundFollowCase{"AlongX", 100, kPi / 2, true},
                      GroundFollowCase{"AlongZ", 100, 0, true},
                      GroundFollowCase{"Diagonal", 100, 2.4f, true},
                      GroundFollowCase{"NoReachFliesLevel", 0, kPi / 2, false}),
    [](const ::testing::TestParamInfo<GroundFollowCase>& info) { return info.param.label; });

TEST(LinearMovementTest, GroundFollowFliesLevelWhereThereIsNoGround) {
  MovementEnv env;
  env.AddFloor(0, 5);
  env.Loaded();
  csRef<iCelEntity> shot = env.Entity("shot", "pcmesh", "pclinearmovement");
  Pc<iPcMesh>(shot)->CreateEmptyThing();
  csRef<iPcLinearMovement> move = Pc<iPcLinearMovement>(shot);
  move->SetGroundFollow(100);
  move->SetGroundFollow(-1);  // refused: the reach stays
  EXPECT_FLOAT_EQ(move->GetGroundFollow(), 100);
  move->SetPosition({0, 1, 0}, 0, env.sector);
  move->SetVelocity({0, 0, -4});
  env.Run(3.0f);  // 12 units: past the floor's edge at 5
  EXPECT_NEAR(move->GetPosition().y, 1.0f, 1e-4f) << "off the edge it goes on at its height";
  EXPECT_LT(move->GetPosition().z, -11.0f);
}
