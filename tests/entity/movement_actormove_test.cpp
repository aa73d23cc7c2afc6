// The actor movement: speeds, the velocities its starts and stops give the
// linear movement (a repeated start takes the current speeds), turning
// directions, jumps only from the ground, and the camera mode toggle.
#include <gtest/gtest.h>

#include <functional>

#include "entity/api/pc/camera.h"
#include "movement_env.h"

namespace {

const csVector3 kBody(0.5f, 0.8f, 0.5f), kLegs(0.5f, 0.4f, 0.5f);

struct Actor {
  csRef<iCelEntity> entity;
  csRef<iPcActorMove> actor;
  csRef<iPcLinearMovement> move;
};

Actor MakeActor(MovementEnv& env, const csVector3& pos, bool collision) {
  Actor a;
  a.entity = env.Entity("actor", "pcdefaultcamera", "pcmesh", "pclinearmovement", "pcactormove");
  Pc<iPcMesh>(a.entity)->CreateEmptyThing();
  a.actor = Pc<iPcActorMove>(a.entity);
  a.move = Pc<iPcLinearMovement>(a.entity);
  a.move->SetPosition(pos, 0, env.sector);
  if (collision) a.move->InitCD(kBody, kLegs, {0, 0, 0}, nullptr);
  return a;
}

TEST(ActorMoveTest, SpeedsAreKept) {
  MovementEnv env;
  Actor a = MakeActor(env, {}, false);
  a.actor->SetMovementSpeed(3.0f);
  a.actor->SetRunningSpeed(5.0f);
  a.actor->SetRotationSpeed(1.75f);
  a.actor->SetJumpingVelocity(10.0f);
  EXPECT_EQ(a.actor->GetMovementSpeed(), 3.0f);
  EXPECT_EQ(a.actor->GetRunningSpeed(), 5.0f);
  EXPECT_EQ(a.actor->GetRotationSpeed(), 1.75f);
  EXPECT_EQ(a.actor->GetJumpingVelocity(), 10.0f);
}

// One step of a key sequence and the motion it must leave.
struct Step {
  const char* what;
  std::function<void(iPcActorMove*)> act;
  float forwardVelocity;  // velocity along the entity's own Z
  float angularVelocity;  // ω about Y
};

TEST(ActorMoveTest, StartsAndStopsSetTheLinearMovementFromTheCurrentSpeeds) {
  MovementEnv env;
  Actor a = MakeActor(env, {}, false);
  a.actor->SetMovementSpeed(3.0f);
  a.actor->SetRotationSpeed(1.75f);
  const std::vector<Step> steps = {
      {"forward", [](iPcActorMove* m) { m->Forward(true); }, -3.0f, 0},
      {"slower speed, not yet applied", [](iPcActorMove* m) { m->SetMovementSpeed(0.1f); }, -3.0f,
       0},
      {"forward again takes it", [](iPcActorMove* m) { m->Forward(true); }, -0.1f, 0},
      {"backward too: they cancel", [](iPcActorMove* m) { m->Backward(true); }, 0, 0},
      {"forward released", [](iPcActorMove* m) { m->Forward(false); }, 0.1f, 0},
      {"backward released", [](iPcActorMove* m) { m->Backward(false); }, 0, 0},
      {"turn left: ω negative", [](iPcActorMove* m) { m->RotateLeft(true); }, 0, -1.75f},
      {"and right: they cancel", [](iPcActorMove* m) { m->RotateRight(true); }, 0, 0},
      {"left released", [](iPcActorMove* m) { m->RotateLeft(false); }, 0, 1.75f},
      {"faster turning, repeated start",
       [](iPcActorMove* m) {
         m->SetRotationSpeed(0.1f);
         m->RotateRight(true);
       },
       0, 0.1f},
      {"right released", [](iPcActorMove* m) { m->RotateRight(false); }, 0, 0},
  };
  for (const Step& s : steps) {
    s.act(a.actor);
    EXPECT_FLOAT_EQ(a.move->GetVelocity().z, s.forwardVelocity) << s.what;
    EXPECT_EQ(a.move->GetVelocity().x, 0.0f) << s.what;
    EXPECT_FLOAT_EQ(a.move->GetAngularVelocity().y, s.angularVelocity) << s.what;
  }
  EXPECT_FALSE(a.actor->IsMovingForward() || a.actor->IsMovingBackward() ||
               a.actor->IsRotatingLeft() || a.actor->IsRotatingRight());
}

TEST(ActorMoveTest, QueriesFollowTheStarts) {
  MovementEnv env;
  Actor a = MakeActor(env, {}, false);
  a.actor->Forward(true);
  a.actor->RotateRight(true);
  EXPECT_TRUE(a.actor->IsMovingForward());
  EXPECT_FALSE(a.actor->IsMovingBackward());
  EXPECT_TRUE(a.actor->IsRotatingRight());
  EXPECT_FALSE(a.actor->IsRotatingLeft());
}

TEST(ActorMoveTest, TurningLeftRaisesTheYRotationAndWalkingFollowsIt) {
  MovementEnv env(10);
  Actor a = MakeActor(env, {}, false);
  a.actor->SetRotationSpeed(1.5707963f);  // a quarter turn a second
  a.actor->RotateLeft(true);
  env.Frames(100);
  a.actor->RotateLeft(false);
  EXPECT_NEAR(a.move->GetYRotation(), 1.5707963f, 1e-3f);
  a.actor->SetMovementSpeed(2.0f);
  a.actor->Forward(true);
  env.Frames(100);
  csVector3 pos = a.move->GetPosition();
  EXPECT_NEAR(pos.x, -2.0f, 0.01f) << "facing −X after turning left from −Z";
  EXPECT_NEAR(pos.z, 0.0f, 0.01f);
}

TEST(ActorMoveTest, JumpsOnlyFromTheGround) {
  MovementEnv env;
  env.AddFloor(0);
  env.Loaded();
  Actor a = MakeActor(env, {0, 0.5f, 0}, true);
  a.actor->SetJumpingVelocity(10.0f);
  env.Run(1.0f);
  ASSERT_TRUE(a.move->IsOnGround());

  a.actor->Jump();
  env.Frames(5);
  EXPECT_FALSE(a.move->IsOnGround());
  // Jumping again in the air adds nothing: the apex is one jump's.
  a.actor->Jump();
  float top = 0;
  for (int i = 0; i < 120; ++i) {
    env.Frame();
    top = std::max(top, a.move->GetPosition().y);
  }
  EXPECT_NEAR(top, 10.0f * 10.0f / (2 * 19.6f), 0.1f);
  EXPECT_TRUE(a.move->IsOnGround()) << "landed";

  a.actor->Jump();
  env.Frames(10);
  EXPECT_GT(a.move->GetPosition().y, 1.0f) << "jumps again once back on the ground";
}

TEST(ActorMoveTest, NoJumpWithoutCollision) {
  MovementEnv env;
  Actor a = MakeActor(env, {0, 2, 0}, false);
  a.actor->Jump();
  env.Frames(30);
  EXPECT_EQ(a.move->GetPosition().y, 2.0f);
  EXPECT_EQ(a.move->GetVelocity().y, 0.0f);
}

TEST(ActorMoveTest, ToggleCameraModeCyclesTheEntitysCamera) {
  MovementEnv env;
  Actor a = MakeActor(env, {}, false);
  csRef<iPcDefaultCamera> camera = Pc<iPcDefaultCamera>(a.entity);
  ASSERT_TRUE(camera.IsValid());
  iPcDefaultCamera::CameraMode first = camera->GetMode();
  a.actor->ToggleCameraMode();
  EXPECT_EQ(camera->GetMode(), (first + 1) % iPcDefaultCamera::camera_mode_count);
  a.actor->ToggleCameraMode();
  a.actor->ToggleCameraMode();
  EXPECT_EQ(camera->GetMode(), first) << "three modes, round and back";
}

}  // namespace
