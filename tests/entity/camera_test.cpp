// "pcdefaultcamera": the modes and their cycle, where the eye goes for each
// mode behind a mesh, how it glides after a move, and that a hill behind the
// character never swallows it.
#include "entity/api/pc/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pc/zonemanager.h"
#include "entity/pc/camera.h"
#include "tests/entity/zone_env.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kFramesToSettle = 200;  // 3.2 s at the environment's 16 ms

// A flat field, and a field with a ridge behind a character at z = -2 that
// faces −Z: the ground rises from 0 at z = 0 to 6 at z = 2.
constexpr const char* kFlatMap = R"(<world><sector name="Scene">
  <start name="Camera" pos="0 0 0"/>
</sector></world>)";
constexpr const char* kRidgeMap = R"(<world><sector name="Scene">
  <terrain name="ground" heightmap="ridge.png" size="8" height="6" origin="-4 0 -4"/>
  <start name="Camera" pos="0 0 -2"/>
</sector></world>)";
constexpr int kRidgeSide = 5;
constexpr int kRidgeFirstHighRow = 3;

float RidgeGround(float z) { return std::clamp(3.0f * z, 0.0f, 6.0f); }

const char* ModeName(iPcDefaultCamera::CameraMode mode) {
  static const char* const names[] = {"thirdperson", "firstperson", "farchase"};
  return names[mode];
}

class CameraTest : public ::testing::Test {
 protected:
  // Loads `map` and puts a player (camera, mesh, movement) at its start.
  void Enter(const char* map) {
    std::vector<uint8_t> ridge(kRidgeSide * kRidgeSide * 4, 255);
    for (int row = 0; row < kRidgeFirstHighRow; ++row)
      for (int x = 0; x < kRidgeSide; ++x)
        for (int c = 0; c < 3; ++c) ridge[(row * kRidgeSide + x) * 4 + c] = 0;
    ASSERT_TRUE(env.imageIO->SavePNG((env.dir / "ridge.png").c_str(), ridge.data(), kRidgeSide,
                                     kRidgeSide));
    env.Write("map", map);
    level = env.pl->CreateEntity("level", nullptr, nullptr, "pczonemanager",
                                 static_cast<const char*>(nullptr));
    csRef<iPcZoneManager> zones(celQueryPropertyClassEntity<iPcZoneManager>(level));
    iCelRegion* region = zones->CreateRegion("main");
    zones->CreateZone("main")->LinkRegion(region);
    iCelMapFile* file = region->CreateMapFile();
    file->SetPath(WorldEnvironment::kMount);
    file->SetFile("map");

    player = env.pl->CreateEntity("player", nullptr, nullptr, "pcdefaultcamera", "pcmesh",
                                  "pclinearmovement", static_cast<const char*>(nullptr));
    camera = celQueryPropertyClassEntity<iPcDefaultCamera>(player);
    camera->SetZoneManager(zones, true, "main", "Camera");
    csRef<iPcMesh>(celQueryPropertyClassEntity<iPcMesh>(player))->CreateEmptyThing();
    ASSERT_EQ(zones->PointCamera("player", "main", "Camera"), CEL_ZONEERROR_OK) << env.log->All();
    move = celQueryPropertyClassEntity<iPcLinearMovement>(player);
  }
  celPcDefaultCamera* Own() {
    return dynamic_cast<celPcDefaultCamera*>(static_cast<iPcDefaultCamera*>(camera));
  }
  std::string DumpedMode() {
    nlohmann::json out;
    camera->DumpState(out);
    return out["camera"]["mode"];
  }
  // The eye relative to the feet, in the character's frame: x right,
  // y up, z behind.
  csVector3 EyeSeenFromFeet() {
    csVector3 d = Own()->GetEye() - move->GetPosition();
    float yrot = move->GetYRotation();
    csVector3 forward(-std::sin(yrot), 0, -std::cos(yrot));
    csVector3 right(std::cos(yrot), 0, -std::sin(yrot));
    return csVector3(csDot(d, right), d.y, -csDot(d, forward));
  }

  WorldEnvironment env;
  csRef<iCelEntity> level, player;
  csRef<iPcDefaultCamera> camera;
  csRef<iPcLinearMovement> move;
};

TEST_F(CameraTest, ModesCycleThirdFirstFarAndRound) {
  Enter(kFlatMap);
  EXPECT_EQ(camera->GetMode(), iPcDefaultCamera::thirdperson) << "the game is played from behind";
  std::vector<std::string> seen{DumpedMode()};
  for (int i = 0; i < 3; ++i) {
    camera->NextMode();
    seen.push_back(DumpedMode());
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"thirdperson", "firstperson", "farchase", "thirdperson"}));
  camera->SetMode(static_cast<iPcDefaultCamera::CameraMode>(7));
  EXPECT_EQ(camera->GetMode(), iPcDefaultCamera::thirdperson) << "no such mode";
}

// Where the eye must settle for a mode: bounds in the character's frame.
struct ModeBox {
  iPcDefaultCamera::CameraMode mode;
  float minBehind, maxBehind, minAbove, maxAbove;
  // How far right of the character the eye sits (over the shoulder).
  float minRight, maxRight;
};

class CameraModeTest : public CameraTest, public ::testing::WithParamInterface<ModeBox> {};

TEST_P(CameraModeTest, SettlesWhereTheModeSaysWhicheverWayTheCharacterFaces) {
  const ModeBox& c = GetParam();
  Enter(kFlatMap);
  camera->SetMode(c.mode);
  for (float yrot : {0.0f, kPi / 2, kPi, 4.0f}) {
    SCOPED_TRACE(yrot);
    move->SetPosition(csVector3(1, 0, 2), yrot, move->GetSector());
    env.Frames(kFramesToSettle);
    csVector3 eye = EyeSeenFromFeet();
    EXPECT_GE(eye.x, c.minRight) << "beside the character as the mode says";
    EXPECT_LE(eye.x, c.maxRight);
    EXPECT_GE(eye.z, c.minBehind);
    EXPECT_LE(eye.z, c.maxBehind);
    EXPECT_GE(eye.y, c.minAbove);
    EXPECT_LE(eye.y, c.maxAbove);
    csVector3 look = Own()->GetTarget() - Own()->GetEye();
    csVector3 forward(-std::sin(yrot), 0, -std::cos(yrot));
    EXPECT_GT(csDot(look, forward), 0) << "the camera looks the way the character faces";
    EXPECT_EQ(Own()->GetSector(), move->GetSector());
  }
  EXPECT_EQ(DumpedMode(), ModeName(c.mode));
}

INSTANTIATE_TEST_SUITE_P(Modes, CameraModeTest,
                         ::testing::Values(
                             // Over the right shoulder, so that what is straight ahead shows.
                             ModeBox{iPcDefaultCamera::thirdperson, 2, 5, 1, 2.5f, 0.4f, 1.0f},
                             ModeBox{iPcDefaultCamera::firstperson, -0.5f, 0.5f, 0.9f, 1.3f, -0.05f,
                                     0.05f},
                             ModeBox{iPcDefaultCamera::farchase, 6, 12, 3, 6, -0.05f, 0.05f}),
                         [](const ::testing::TestParamInfo<ModeBox>& info) {
                           return std::string(ModeName(info.param.mode));
                         });

TEST_F(CameraTest, GlidesAfterTheCharacterInsteadOfJumping) {
  Enter(kFlatMap);
  env.Frames(kFramesToSettle);
  csVector3 before = Own()->GetEye();
  move->SetPosition(move->GetPosition() + csVector3(5, 0, 0), 0, move->GetSector());
  env.Frame();
  float moved = Own()->GetEye().x - before.x;
  EXPECT_GT(moved, 0.05f) << "it starts following at once";
  EXPECT_LT(moved, 2.5f) << "but does not jump the whole way in one frame";
  env.Frames(kFramesToSettle);
  EXPECT_NEAR(Own()->GetEye().x - before.x, 5, 0.01f) << "and catches up in the end";

  camera->SetMode(iPcDefaultCamera::firstperson);
  env.Frame();
  before = Own()->GetEye();
  move->SetPosition(move->GetPosition() + csVector3(5, 0, 0), 0, move->GetSector());
  env.Frame();
  EXPECT_NEAR(Own()->GetEye().x - before.x, 5, 1e-4f) << "the eyes of the character never lag";
}

// A jump (up 2.5 units and down again in about a second) and the landing:
// the eye rises and sinks after the character, but the character's chest
// stays near the middle of the picture, never off its bottom.
TEST_F(CameraTest, AJumpKeepsTheCharacterInTheMiddleOfThePicture) {
  constexpr float kLaunch = 10.0f, kGravity = 19.6f, kStep = 0.016f, kChest = 0.9f;
  constexpr float kMaxOffCentre = 0.1f;  // radians, about a sixth of the view's height
  Enter(kFlatMap);
  env.Frames(kFramesToSettle);
  csVector3 feet = move->GetPosition();
  float worst = 0, highestEye = 0, eyeBefore = Own()->GetEye().y;
  for (int frame = 1; frame <= 150; ++frame) {
    float t = frame * kStep;
    float height = std::fmax(0.0f, kLaunch * t - kGravity * t * t / 2);
    move->SetPosition(feet + csVector3(0, height, 0), 0, move->GetSector());
    env.Frame();
    csVector3 eye = Own()->GetEye();
    csVector3 look = Own()->GetTarget() - eye;
    csVector3 chest = move->GetPosition() + csVector3(0, kChest, 0) - eye;
    float pitchLook = std::asin(look.y / look.Norm());
    float pitchChest = std::asin(chest.y / chest.Norm());
    worst = std::fmax(worst, std::fabs(pitchChest - pitchLook));
    highestEye = std::fmax(highestEye, eye.y);
  }
  EXPECT_LT(worst, kMaxOffCentre);
  EXPECT_GT(highestEye, eyeBefore + 0.5f) << "the eye rises with the jump";
  EXPECT_LT(highestEye, eyeBefore + 2.5f) << "but glides, not the whole height at once";
}

class CameraHillTest : public CameraTest,
                       public ::testing::WithParamInterface<iPcDefaultCamera::CameraMode> {};

TEST_P(CameraHillTest, AHillBehindTheCharacterNeverSwallowsTheEye) {
  Enter(kRidgeMap);
  camera->SetMode(GetParam());
  for (int frame = 0; frame < kFramesToSettle; ++frame) {
    env.Frame();
    csVector3 eye = Own()->GetEye();
    ASSERT_GE(eye.y, RidgeGround(eye.z) + 0.3f) << "frame " << frame << " eye z " << eye.z;
  }
  EXPECT_LT(Own()->GetEye().z, 1.0f) << "pulled in front of the slope";
  EXPECT_GT(Own()->GetEye().z, move->GetPosition().z) << "but still behind the character";
}

INSTANTIATE_TEST_SUITE_P(Modes, CameraHillTest,
                         ::testing::Values(iPcDefaultCamera::thirdperson,
                                           iPcDefaultCamera::farchase),
                         [](const ::testing::TestParamInfo<iPcDefaultCamera::CameraMode>& info) {
                           return std::string(ModeName(info.param));
                         });

TEST_F(CameraTest, AWorldThatGoesAwayLeavesTheCameraWithoutASector) {
  Enter(kFlatMap);
  env.Frames(2);
  csRef<iPcMesh>(celQueryPropertyClassEntity<iPcMesh>(player))->CreateEmptyThing();
  env.pl->RemoveEntity(level);
  EXPECT_EQ(env.engine->GetSectorCount(), 0u);
  env.Frames(3);
  EXPECT_EQ(Own()->GetSector(), nullptr);
}

}  // namespace

TEST_F(CameraTest, KnowsWherePointsAreOnScreenWithoutDrawing) {
  Enter(kFlatMap);
  camera->SetMode(iPcDefaultCamera::firstperson);
  move->SetPosition(csVector3(0, 0, 0), 0, move->GetSector());
  env.Frames(kFramesToSettle);
  csVector3 eye = camera->GetEyePosition();
  EXPECT_NEAR((eye - Own()->GetEye()).Norm(), 0, 1e-5f);
  float x = 0, y = 0;
  // The character faces −Z; a point far ahead at eye height is mid-screen
  // across, a point to its left is left of it, one behind is nowhere.
  ASSERT_TRUE(camera->WorldToScreen(csVector3(0, eye.y, -50), x, y));
  float middle = x;
  ASSERT_TRUE(camera->WorldToScreen(csVector3(-10, eye.y, -50), x, y));
  EXPECT_LT(x, middle - 10);
  EXPECT_FALSE(camera->WorldToScreen(csVector3(0, eye.y, 50), x, y));
}

TEST_F(CameraTest, AShakeJoltsTheEyeAndDiesAway) {
  Enter(kFlatMap);
  camera->SetMode(iPcDefaultCamera::firstperson);  // no gliding: the eye is exact
  env.Frames(kFramesToSettle);
  const csVector3 still = Own()->GetEye();
  camera->Shake(0.2f, 0.4f);
  float most = 0;
  for (int frame = 0; frame < 10; ++frame) {
    env.Frame();
    most = std::max(most, (Own()->GetEye() - still).Norm());
  }
  EXPECT_GT(most, 0.05f) << "the eye moves";
  EXPECT_LT(most, 0.2f * std::sqrt(3.0f) + 1e-4f) << "by no more than the shake's size";
  env.Frames(30);  // past the 0.4 s
  EXPECT_NEAR((Own()->GetEye() - still).Norm(), 0, 1e-5f) << "and comes back to rest";
  camera->Shake(-1, 0.4f);
  env.Frame();
  EXPECT_NEAR((Own()->GetEye() - still).Norm(), 0, 1e-5f) << "a shake of no size does nothing";
}
