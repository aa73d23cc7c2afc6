// The game's own level through the real loader: its terrain and props
// become collision geometry, a character dropped at the start position
// lands on the ground, and the geometry goes with the region.
#include <gtest/gtest.h>

#include "engine/api/appframework.h"
#include "engine/api/collide.h"
#include "engine/api/image.h"
#include "engine/api/loader.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "engine/app/framework_state.h"
#include "entity/pc/mover.h"

namespace {

// Takes a whole level through the engine: the fixture starts an environment with its plugins and
// keeps references to three of them. The loader fills a region, the collide system holds the
// static geometry that comes of it, and a mover steps a character state against that geometry.
// Removing the region at the end must bring both static counts back to zero.
constexpr const char* kLevel = "/this/level/world";

class CollideMapTest : public ::testing::Test {
 protected:
  CollideMapTest() {
    // The state is reached through a global function, so whatever an earlier test left is cleared
    // before the options are set, and both happen before the environment is created.
    csGetFrameworkState() = csFrameworkState();
    csGetFrameworkState().options.video = "null";
    csGetFrameworkState().options.fixedStepMs = 16;
    // KELVOX_DATA_DIR has to be a string literal to join the option in front of it. The count
    // passed below is 3, without the closing null.
    const char* argv[] = {"tests", "--video=null", "--data-dir=" KELVOX_DATA_DIR, nullptr};
    reg = csInitializer::CreateEnvironment(3, argv);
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
    // Members are destroyed only after this body ends, so the references are let go by hand before
    // the application goes.
    engine = nullptr;
    loader = nullptr;
    collide = nullptr;
    csInitializer::DestroyApplication(reg);
  }

  iObjectRegistry* reg = nullptr;
  csRef<iEngine> engine;
  csRef<iLoader> loader;
  csRef<iCollideSystem> collide;
};

TEST_F(CollideMapTest, LevelGroundCarriesACharacterFromTheStartPosition) {
  iRegion* region = engine->CreateRegion("main");
  ASSERT_TRUE(loader->LoadMapFile(kLevel, region));
  EXPECT_GT(collide->GetStaticMeshCount(), 0u);
  EXPECT_GT(collide->GetStaticTriangleCount(), 1000u) << "the terrain at least";
  iCameraPosition* start = engine->FindCameraPosition("Camera", region);
  ASSERT_NE(start, nullptr);

  // The player's dimensions, dropped from a little above the start.
  celCharacterMover mover(collide, {0.25f, 1.2f, 0.4f, csVector3(0, 0, 0)});
  celCharacterState state;
  state.feet = start->GetPosition() + csVector3(0, 1, 0);
  // 200 steps of 0.016 make 3.2 seconds, in which to fall the one unit and settle.
  for (int i = 0; i < 200; ++i) mover.Move(state, {}, 0.016f, nullptr);
  EXPECT_TRUE(state.onGround);
  EXPECT_NEAR(state.feet.y, start->GetPosition().y, 1.5f) << "on the ground near the start";

  // Walking for a while in any direction never goes below the ground.
  csSweepHit hit;
  for (int i = 0; i < 300; ++i) {
    mover.Move(state, {3, 0, 2}, 0.016f, nullptr);
    ASSERT_TRUE(state.feet.IsFinite());
  }
  // The ray runs from 0.5 above the feet to 4.5 below them; begun at the feet, it could miss a
  // surface level with them.
  csVector3 above = state.feet + csVector3(0, 0.5f, 0);
  EXPECT_TRUE(
      collide->CollideRay(above, above - csVector3(0, 5, 0), {CS_COLLIDE_STATIC, nullptr}, hit))
      << "still above the level's geometry";

  engine->RemoveRegion(region);
  EXPECT_EQ(collide->GetStaticMeshCount(), 0u);
  EXPECT_EQ(collide->GetStaticTriangleCount(), 0u);
}

}  // namespace
