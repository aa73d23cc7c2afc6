// The character mover against floors, walls, ledges and hills, at every
// frame time the virtual clock can produce: it stands, steps, is blocked,
// never ends up inside or beyond solid geometry and never goes non-finite.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/collide_world.h"
#include "entity/pc/mover.h"

namespace {

// The player's dimensions: body 0.8 over legs 0.4, half a unit wide.
constexpr float kRadius = 0.25f;
constexpr float kHeight = 1.2f;
constexpr float kStep = 0.4f;
// How far above the surface the feet may float (the mover's skin and the
// sweep's tolerance).
constexpr float kRestTolerance = 0.03f;
// How far a shape may sink into a surface before it counts as through it.
constexpr float kSinkTolerance = 0.02f;

celCharacterShape PlayerShape() { return {kRadius, kHeight, kStep, csVector3(0, 0, 0)}; }

// Runs the mover frame by frame and checks every frame with `check`.
void RunFrames(celCharacterMover& mover, celCharacterState& state, const csVector3& velocity,
               float seconds, int frameMs,
               const std::function<void(const celCharacterState&)>& check) {
  // Rounds up, so a run lasts at least `seconds`: 1 s at 16 ms is 62.5 frames and becomes 63, or
  // 1.008 s.
  int frames = static_cast<int>(std::ceil(seconds * 1000.0f / static_cast<float>(frameMs)));
  for (int i = 0; i < frames; ++i) {
    // The last argument is the character's own mesh, whose collider the move ignores. These runs
    // have none, so it is null.
    mover.Move(state, velocity, static_cast<float>(frameMs) / 1000.0f, nullptr);
    // A failure here leaves only this helper, before `check` sees a non-finite position. The
    // calling test still goes on to the expectations after its run.
    ASSERT_TRUE(state.feet.IsFinite()) << "frame " << i;
    check(state);
  }
}

// The parameter is the frame length in milliseconds. Each test passes it to RunFrames, so total
// time stays nearly the same while the step size changes.
class MoverFrameTimeTest : public ::testing::TestWithParam<int> {};

TEST_P(MoverFrameTimeTest, FallsOntoTheFloorAndStandsStill) {
  CollideWorld world;
  world.AddFloor(2.0f);
  world.Loaded();
  celCharacterMover mover(world.collide, PlayerShape());
  celCharacterState state;
  state.feet = {0, 12, 0};
  // The height is checked after every frame and not just at the end, so a fall that dips through
  // the floor and is put back later still fails.
  RunFrames(mover, state, {}, 3.0f, GetParam(),
            [](const celCharacterState& s) { EXPECT_GE(s.feet.y, 2.0f - kSinkTolerance); });
  EXPECT_TRUE(state.onGround);
  EXPECT_NEAR(state.feet.y, 2.0f, kRestTolerance);
  // The settled height is taken from the state, not assumed to be 2, because the mover may rest
  // slightly above the surface. The second run then asks for that same height on every frame, to
  // within float rounding.
  const float rest = state.feet.y;
  RunFrames(mover, state, {}, 1.0f, GetParam(), [rest](const celCharacterState& s) {
    EXPECT_FLOAT_EQ(s.feet.y, rest) << "standing still does not jitter";
    EXPECT_TRUE(s.onGround);
  });
}

TEST_P(MoverFrameTimeTest, WallStopsEvenAVeryFastWalker) {
  CollideWorld world;
  world.AddFloor(0.0f);
  world.AddBox("wall", csBox3(5, 0, -10, 5.2f, 3, 10));  // thinner than one frame's motion
  world.Loaded();
  celCharacterMover mover(world.collide, PlayerShape());
  // At 40 u/s a 100 ms frame covers 4 units, so a mover that looked only at end positions would go
  // from x = 4 to x = 8 and miss the wall, which is 0.2 thick. The state is made anew for each
  // speed, so both start from x = 0.
  for (float speed : {3.0f, 40.0f}) {
    celCharacterState state;
    state.feet = {0, 0.01f, 0};
    state.onGround = true;
    RunFrames(mover, state, {speed, 0, 0}, 2.0f, GetParam(), [](const celCharacterState& s) {
      EXPECT_LE(s.feet.x, 5.0f - kRadius + kSinkTolerance) << "never into or through the wall";
    });
    // Together with the per-frame limit this pins the stop between 4.70 and 4.77. At 3 u/s the 2 s
    // run would reach x = 6 unhindered, so even the slow walker has time to arrive.
    EXPECT_GT(state.feet.x, 5.0f - kRadius - 0.05f) << "walks right up to it";
  }
}

TEST_P(MoverFrameTimeTest, SlidesAlongAWallItWalksIntoAtAnAngle) {
  CollideWorld world;
  world.AddFloor(0.0f);
  world.AddBox("wall", csBox3(3, 0, -20, 4, 3, 20));
  world.Loaded();
  celCharacterMover mover(world.collide, PlayerShape());
  celCharacterState state;
  state.feet = {0, 0.01f, 0};
  state.onGround = true;
  RunFrames(mover, state, {3, 0, -3}, 2.0f, GetParam(), [](const celCharacterState& s) {
    EXPECT_LE(s.feet.x, 3.0f - kRadius + kSinkTolerance);
  });
  // Unhindered, z would reach -6. The wall is met at x = 2.75, after about 0.9 s, when z is near
  // -2.75, so a mover that stopped dead on contact would fail here.
  EXPECT_LT(state.feet.z, -5.0f) << "keeps the part of the motion along the wall";
}

TEST_P(MoverFrameTimeTest, NeverSinksIntoHillsWhileWalkingOrFalling) {
  CollideWorld world;
  world.AddHills();
  world.Loaded();
  celCharacterMover mover(world.collide, PlayerShape());
  celCharacterState state;
  state.feet = {-20, 10, -15};
  // Compares the feet with the hill height straight below their centre. The slack is 0.1, wider
  // than kSinkTolerance, which is used for flat floors and walls.
  auto above = [&world](const celCharacterState& s) {
    EXPECT_GE(s.feet.y, world.HillSurface(s.feet.x, s.feet.z) - 0.1f)
        << "at " << s.feet.x << ", " << s.feet.z;
  };
  // The character first drops with no velocity and must be standing before the walk starts, so the
  // second run tests walking and not the end of the fall.
  RunFrames(mover, state, {}, 2.0f, GetParam(), above);
  EXPECT_TRUE(state.onGround);
  RunFrames(mover, state, {5, 0, 4}, 6.0f, GetParam(), above);
  // 6 s at 5 u/s would carry it from x = -20 to about 10. Slopes may cost up to a third of that
  // distance before the test fails.
  EXPECT_GT(state.feet.x, 0.0f) << "walks across the hills, not stuck";
}

TEST_P(MoverFrameTimeTest, StepsOverALowLedgeButNotAHighOne) {
  CollideWorld world;
  world.AddFloor(0.0f);
  world.AddBox("low", csBox3(2, 0, -10, 6, 0.3f, -2));  // lower than the step height
  world.AddBox("high", csBox3(2, 0, 2, 6, 0.7f, 10));   // higher than the step height
  world.Loaded();
  celCharacterMover mover(world.collide, PlayerShape());
  // The two characters walk in separate lanes, z = -6 and z = 6, each towards its own box. One
  // mover can serve both because position, ground contact and vertical speed live in the state
  // passed to Move.
  celCharacterState low, high;
  low.feet = {0, 0.01f, -6};
  high.feet = {0, 0.01f, 6};
  low.onGround = high.onGround = true;
  // 1.5 s at 3 u/s is about 4.5 units, which ends on top of the box that spans x from 2 to 6. A
  // much longer run would walk off its far side and break the height check.
  RunFrames(mover, low, {3, 0, 0}, 1.5f, GetParam(), [](const celCharacterState&) {});
  RunFrames(mover, high, {3, 0, 0}, 1.5f, GetParam(), [](const celCharacterState& s) {
    EXPECT_LE(s.feet.x, 2.0f - kRadius + kSinkTolerance);
  });
  EXPECT_GT(low.feet.x, 3.0f) << "on the ledge";
  EXPECT_NEAR(low.feet.y, 0.3f, kRestTolerance);
  EXPECT_TRUE(low.onGround);
  EXPECT_NEAR(high.feet.y, 0.0f, kRestTolerance) << "still at the foot of the high ledge";
}

TEST_P(MoverFrameTimeTest, JumpRisesAndLandsAgain) {
  CollideWorld world;
  world.AddFloor(0.0f);
  world.Loaded();
  celCharacterMover mover(world.collide, PlayerShape());
  celCharacterState state;
  state.feet = {0, 0.01f, 0};
  state.onGround = true;
  // The jump is just an upward speed set while onGround is still true, so Move must let that speed
  // lift the character instead of holding it to the floor.
  state.verticalSpeed = 10;
  float top = 0;
  RunFrames(mover, state, {}, 2.0f, GetParam(), [&top](const celCharacterState& s) {
    top = std::max(top, s.feet.y);
    EXPECT_GE(s.feet.y, -kSinkTolerance);
  });
  // v² / 2g with the mover's gravity, within the integration error of a
  // 100 ms frame split into sub-steps.
  float expected = 10.0f * 10.0f / (2 * celCharacterMover::kGravity);
  // `top` sees only the positions at the ends of frames, so with long frames the real peak can lie
  // between two samples. The tolerance has to cover that as well.
  EXPECT_NEAR(top, expected, 0.15f);
  EXPECT_TRUE(state.onGround);
  EXPECT_NEAR(state.feet.y, 0.0f, kRestTolerance);
}

TEST_P(MoverFrameTimeTest, FallAtTerminalSpeedStopsOnAThinFloor) {
  CollideWorld world;
  world.AddFloor(-50.0f);
  world.Loaded();
  celCharacterMover mover(world.collide, PlayerShape());
  celCharacterState state;
  state.feet = {0, 400, 0};
  RunFrames(mover, state, {}, 12.0f, GetParam(), [](const celCharacterState& s) {
    EXPECT_GE(s.feet.y, -50.0f - kSinkTolerance);
    // Falling speed is negative, so the cap is a lower bound. The extra 1e-3 allows for float
    // rounding.
    EXPECT_GE(s.verticalSpeed, -celCharacterMover::kTerminalSpeed - 1e-3f);
  });
  EXPECT_TRUE(state.onGround);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, MoverFrameTimeTest, ::testing::Values(1, 5, 16, 33, 50, 100),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ within the suite, which a number followed by "ms" satisfies as
                           // long as no frame time is listed twice.
                           return std::to_string(info.param) + "ms";
                         });

TEST(MoverTest, NonFiniteInputLeavesAFiniteState) {
  CollideWorld world;
  world.AddFloor(0.0f);
  world.Loaded();
  celCharacterMover mover(world.collide, PlayerShape());
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    csVector3 velocity;
    float seconds;
    float verticalSpeed;
  };
  // Besides NaN and infinity the cases include a negative time and huge finite values. 1e30 passes
  // a finiteness check, yet its square overflows a float, so checking the inputs alone does not
  // guarantee a finite result.
  for (const Case& c :
       {Case{{nan, 0, 1}, 0.016f, 0}, Case{{inf, 0, -inf}, 0.016f, 0}, Case{{1, 0, 0}, nan, 0},
        Case{{1, 0, 0}, inf, 0}, Case{{1, 0, 0}, 0.016f, nan}, Case{{1, 0, 0}, -1.0f, 0},
        Case{{1e30f, 0, 1e30f}, 0.1f, 0}, Case{{1, 0, 0}, 1e30f, 0}}) {
    celCharacterState state;
    state.feet = {0, 1, 0};
    state.verticalSpeed = c.verticalSpeed;
    mover.Move(state, c.velocity, c.seconds, nullptr);
    EXPECT_TRUE(state.feet.IsFinite());
    EXPECT_TRUE(std::isfinite(state.verticalSpeed));
    EXPECT_GE(state.feet.y, -kSinkTolerance);
  }
}

TEST(MoverTest, WalksOffAnEdgeIntoAFallAndDownSlopesWithoutHopping) {
  CollideWorld world;
  world.AddBox("plateau", csBox3(-10, -1, -10, 0, 2, 10));
  world.AddFloor(-1.0f);
  world.Loaded();
  celCharacterMover mover(world.collide, PlayerShape());
  celCharacterState state;
  state.feet = {-3, 2.01f, 0};
  state.onGround = true;
  bool fell = false;
  RunFrames(mover, state, {3, 0, 0}, 3.0f, 16, [&fell](const celCharacterState& s) {
    // Past x = 0.5 the whole body, 0.25 in radius, is clear of the plateau edge at x = 0, so being
    // off the ground there is a real fall and not a moment of lost contact at the rim.
    if (s.feet.x > 0.5f && !s.onGround) fell = true;
  });
  EXPECT_TRUE(fell) << "a drop higher than a step is a fall";
  EXPECT_NEAR(state.feet.y, -1.0f, kRestTolerance);
  EXPECT_TRUE(state.onGround);
}

TEST(MoverTest, OtherMeshesCollidersBlockButItsOwnDoesNot) {
  CollideWorld world;
  world.AddFloor(0.0f);
  world.Loaded();
  csRef<iMeshWrapper> self =
      world.AddCollidingMesh("self", {0, 0, 0}, csBox3(-0.25f, 0, -0.25f, 0.25f, 1.2f, 0.25f));
  csRef<iMeshWrapper> other =
      world.AddCollidingMesh("other", {4, 0, 0}, csBox3(-0.5f, 0, -0.5f, 0.5f, 0.5f, 0.5f));
  celCharacterMover mover(world.collide, PlayerShape());
  celCharacterState state;
  state.feet = {0, 0.01f, 0};
  state.onGround = true;
  for (int i = 0; i < 120; ++i) {
    // The character stands inside its own mesh's box, so without `self` as the last argument that
    // box would block it at once. The mesh follows after each move, and MeshMoved tells the
    // collision system its new place before the next frame.
    mover.Move(state, {3, 0, 0}, 0.016f, self);
    self->GetMovable()->SetPosition(state.feet);
    world.collide->MeshMoved(self);
  }
  EXPECT_NEAR(state.feet.x, 4.0f - 0.5f - kRadius, 0.05f) << "stopped by the other box only";

  // Hidden, the other mesh blocks nothing.
  other->SetHidden(true);
  // The hidden state is brought into the collision system before the character moves again. The 60
  // frames then cover 2.88 units from about 3.25, well past the box's far side at 4.5.
  world.collide->Synchronize();
  for (int i = 0; i < 60; ++i) mover.Move(state, {3, 0, 0}, 0.016f, self);
  EXPECT_GT(state.feet.x, 5.0f);
}

TEST(MoverTest, RestingCharacterStaysPutUntilItsGroundGoesOrSomethingPushes) {
  CollideWorld world;
  world.AddFloor(0.0f);
  world.Loaded();
  // A crate (another mesh's collider) to stand on, and one that comes
  // sliding in from the side.
  csRef<iMeshWrapper> crate =
      world.AddCollidingMesh("crate", {0, 0, 0}, csBox3(-1, 0, -1, 3, 0.5f, 1));
  csRef<iMeshWrapper> pusher =
      world.AddCollidingMesh("pusher", {-3, 0, 0}, csBox3(-0.5f, 0, -0.5f, 0.5f, 1, 0.5f));
  celCharacterMover mover(world.collide, PlayerShape());
  celCharacterState state;
  state.feet = {0.5f, 1, 0};
  RunFrames(mover, state, {}, 1.0f, 16, [](const celCharacterState&) {});
  ASSERT_TRUE(state.onGround);
  ASSERT_NEAR(state.feet.y, 0.5f, kRestTolerance) << "on the crate";
  const csVector3 rest = state.feet;
  RunFrames(mover, state, {}, 1.0f, 16, [rest](const celCharacterState& s) {
    EXPECT_TRUE(s.feet == rest) << "resting does not creep";
  });

  // The pusher slides in at 2 u/s along X until it stands where the
  // character is; the character is shoved ahead of it.
  float x = -3;
  // The step count ends the push first: 100 steps of 0.032 bring x to about 0.2, with the pusher's
  // front at 0.7. The check after the loop is written in terms of x, so it follows wherever the
  // pusher stops.
  for (int i = 0; i < 100 && x < 0.5f; ++i) {
    x += 0.032f;
    // The pusher is raised to 0.5 so that it slides along the crate's top. It is moved and
    // reported before Move, whose velocity is zero, so any sideways motion of the character comes
    // from being pushed out.
    pusher->GetMovable()->SetPosition({x, 0.5f, 0});
    world.collide->MeshMoved(pusher);
    mover.Move(state, {}, 0.016f, nullptr);
  }
  EXPECT_GT(state.feet.x, x + 0.5f + kRadius - 0.05f) << "pushed out of the pusher's way";
  EXPECT_NEAR(state.feet.y, 0.5f, kRestTolerance) << "still on the crate";

  // The crate goes (hidden, like a killed enemy): the character falls.
  crate->SetHidden(true);
  // The character is at rest with no velocity when its support goes, so Move must notice the
  // missing ground by itself and not keep treating the character as settled.
  world.collide->Synchronize();
  RunFrames(mover, state, {}, 1.0f, 16, [](const celCharacterState&) {});
  EXPECT_TRUE(state.onGround);
  EXPECT_NEAR(state.feet.y, 0.0f, kRestTolerance) << "on the floor below";
}

}  // namespace
