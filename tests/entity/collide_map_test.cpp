// The game's own level through the real loader: its terrain and props
// become collision geometry, a character dropped at the start position
// lands on the ground, enemies placed at their spawn points land at once
// and walk out of their dens, and the geometry goes with the region.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/api/appframework.h"
#include "engine/api/collide.h"
#include "engine/api/image.h"
#include "engine/api/loader.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "entity/pc/mover.h"

namespace {

constexpr const char* kLevel = "/this/level/world";

// Where the game places enemies in the level (sector "Scene"), their
// collision capsule and how fast they walk.
const csVector3 kSpawnPoints[] = {
    {97, -20, 97}, {-105, -20, 88}, {-105, -10, -110}, {110, 5, -110}};
const celCharacterShape kEnemyShape = [] {
  celCharacterShape shape;
  shape.radius = 0.25f;
  shape.height = 0.5f;
  return shape;
}();
constexpr float kEnemySpeed = 3.0f;
// The ground lies at most this far under a spawn point: an enemy lands at
// once rather than falling for seconds.
constexpr float kMaxDropAtSpawn = 0.6f;
constexpr float kFrame = 0.016f;

class CollideMapTest : public ::testing::Test {
 protected:
  CollideMapTest() {
    const std::string fixedStep = "--fixed-step=" + std::to_string(16);
    const char* argv[] = {"tests", "--video=null", "--data-dir=" KELVOX_DATA_DIR, fixedStep.c_str(),
                          nullptr};
    std::string error;
    reg = csInitializer::CreateEnvironment(4, argv, error);
    EXPECT_NE(reg, nullptr) << error;
    EXPECT_TRUE(csInitializer::RequestPlugins(
        reg, CS_REQUEST_PLUGIN("crystalspace.kernel.vfs", iVFS),
        CS_REQUEST_PLUGIN("crystalspace.graphic.image.io.multiplexer", iImageIO),
        CS_REQUEST_PLUGIN("crystalspace.engine.3d", iEngine),
        CS_REQUEST_PLUGIN("crystalspace.level.loader", iLoader),
        CS_REQUEST_PLUGIN("crystalspace.collisiondetection.opcode", iCollideSystem),
        CS_REQUEST_END));
    engine = csQueryRegistry<iEngine>(reg);
    loader = csQueryRegistry<iLoader>(reg);
    collide = csQueryRegistry<iCollideSystem>(reg);
  }
  ~CollideMapTest() override {
    engine = nullptr;
    loader = nullptr;
    collide = nullptr;
    csInitializer::DestroyApplication(reg);
  }

  iObjectRegistry* reg = nullptr;
  csRef<iEngine> engine;
  csRef<iLoader> loader;
  csRef<iCollideSystem> collide;
  csIgnoredMapElements entityPart{"entity", "behaviour"};
};

TEST_F(CollideMapTest, LevelGroundCarriesACharacterFromTheStartPosition) {
  iRegion* region = engine->CreateRegion("main");
  ASSERT_TRUE(loader->LoadMapFile(kLevel, region, &entityPart));
  EXPECT_GT(collide->GetStaticMeshCount(), 0u);
  EXPECT_GT(collide->GetStaticTriangleCount(), 1000u) << "the terrain at least";
  iCameraPosition* start = engine->FindCameraPosition("Camera", region);
  ASSERT_NE(start, nullptr);

  // The player's dimensions, dropped from a little above the start.
  celCharacterMover mover(collide, {0.25f, 1.2f, 0.4f, csVector3(0, 0, 0)});
  celCharacterState state;
  state.feet = start->GetPosition() + csVector3(0, 1, 0);
  for (int i = 0; i < 200; ++i) mover.Move(state, {}, 0.016f, nullptr);
  EXPECT_TRUE(state.onGround);
  EXPECT_NEAR(state.feet.y, start->GetPosition().y, 1.5f) << "on the ground near the start";

  // Walking for a while in any direction never goes below the ground.
  csSweepHit hit;
  for (int i = 0; i < 300; ++i) {
    mover.Move(state, {3, 0, 2}, 0.016f, nullptr);
    ASSERT_TRUE(state.feet.IsFinite());
  }
  csVector3 above = state.feet + csVector3(0, 0.5f, 0);
  EXPECT_TRUE(
      collide->CollideRay(above, above - csVector3(0, 5, 0), {CS_COLLIDE_STATIC, nullptr}, hit))
      << "still above the level's geometry";

  engine->RemoveRegion(region);
  EXPECT_EQ(collide->GetStaticMeshCount(), 0u);
  EXPECT_EQ(collide->GetStaticTriangleCount(), 0u);
}

// A heightfield can only be stood on from above: an enemy placed under the
// ground could never climb out. At every spawn point the ground is just
// under the point, an enemy lands there within a few frames, and walking
// towards the player's start takes it out of its den.
TEST_F(CollideMapTest, EnemiesLandAtTheirSpawnPointsAndWalkOut) {
  iRegion* region = engine->CreateRegion("main");
  ASSERT_TRUE(loader->LoadMapFile(kLevel, region, &entityPart));
  iCameraPosition* start = engine->FindCameraPosition("Camera", region);
  ASSERT_NE(start, nullptr);
  const csCollisionFilter statics{CS_COLLIDE_STATIC, nullptr};
  for (const csVector3& spawn : kSpawnPoints) {
    SCOPED_TRACE(::testing::Message() << "spawn " << spawn.x << ", " << spawn.y << ", " << spawn.z);
    csSweepHit near, far;
    ASSERT_TRUE(
        collide->CollideRay(spawn + csVector3(0, 2, 0), spawn - csVector3(0, 5, 0), statics, near))
        << "ground under the spawn point";
    EXPECT_LE(near.point.y, spawn.y);
    EXPECT_GE(near.point.y, spawn.y - kMaxDropAtSpawn);
    // From high above, the first thing hit is no higher: the point is not
    // buried under the terrain or inside a prop.
    ASSERT_TRUE(collide->CollideRay(spawn + csVector3(0, 200, 0), spawn - csVector3(0, 5, 0),
                                    statics, far));
    EXPECT_LE(far.point.y, spawn.y + 1e-3f);

    celCharacterMover mover(collide, kEnemyShape);
    celCharacterState state;
    state.feet = spawn;
    for (int i = 0; i < 15; ++i) mover.Move(state, {}, kFrame, nullptr);
    EXPECT_TRUE(state.onGround) << "landed within a quarter of a second";
    EXPECT_NEAR(state.feet.y, near.point.y, 0.05f);

    // Straight towards the start, the den's channel leads up and out.
    csVector3 toStart = start->GetPosition() - spawn;
    toStart.y = 0;
    const csVector3 velocity = toStart / toStart.Norm() * kEnemySpeed;
    for (int i = 0; i < 400; ++i) mover.Move(state, velocity, kFrame, nullptr);
    const csVector3 walked = state.feet - spawn;
    EXPECT_GT(std::hypot(walked.x, walked.z), 0.9f * kEnemySpeed * 400 * kFrame)
        << "nothing held it back";
    EXPECT_TRUE(state.onGround);
    csSweepHit below;
    EXPECT_TRUE(collide->CollideRay(state.feet + csVector3(0, 0.5f, 0),
                                    state.feet - csVector3(0, 5, 0), statics, below))
        << "still above the ground";
  }
}

}  // namespace
