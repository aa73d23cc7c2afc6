// The player's character in a real level: set-up, keys, jumps and shots.
#include <cmath>

#include "engine/api/cal3d.h"
#include "entity/api/pc/camera.h"
#include "entity/api/pc/commandinput.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pc/tooltip.h"
#include "game_harness.h"

namespace {

// Starts a level in the real program and follows the player's character from frame to frame. The
// callbacks send the keys at fixed frames and keep samples of position, turn, animations and
// camera mode, which are mostly compared after the run. A frame lasts 16 ms, so the frame numbers
// double as a clock: 30 frames are 480 ms. Changing a frame number therefore changes the
// distances, angles and lock times the checks expect.
constexpr int kFrameStartLevel = 2;
constexpr int kFirstLevelFrame = 4;

// What a test reads of the player between frames.
struct PlayerView {
  csVector3 position;
  float yrot = 0;
  bool has = false;
};

// Reads position and turn through the linear movement class. Without that class the view comes
// back with has still false, so callers must look at has before they trust the numbers.
PlayerView Look(MainAppTestAccess& app) {
  PlayerView v;
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(app.PlayerEntity()));
  if (!move) return v;
  // The call needs somewhere to put the sector; its value is not used.
  iSector* sector = nullptr;
  move->GetLastPosition(v.position, v.yrot, sector);
  v.has = true;
  return v;
}

// Lists the names of the active animations. The list is empty when there is no mesh, or when the
// mesh object has no Cal3D state, which the loop condition tests on each pass.
std::vector<std::string> Animations(MainAppTestAccess& app) {
  std::vector<std::string> names;
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(app.PlayerEntity()));
  if (!mesh || !mesh->GetMesh()) return names;
  csRef<iSpriteCal3DState> sprite(
      scfQueryInterface<iSpriteCal3DState>(mesh->GetMesh()->GetMeshObject()));
  for (size_t i = 0; sprite && i < sprite->GetActiveAnimCount(); ++i)
    names.push_back(sprite->GetActiveAnimName(i));
  return names;
}

bool Has(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(PlayerTest, ANewGameBuildsTheCharacterAtTheStart) {
  GameRunResult run = RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == kFrameStartLevel) app.Send("menu", "enter_game");
    if (frame < kFirstLevelFrame) return true;
    iCelEntity* player = app.PlayerEntity();
    EXPECT_NE(player, nullptr);
    // The lines below use the player directly, so a missing one ends the run here after the
    // failure is recorded.
    if (!player) return false;
    EXPECT_EQ(app.PhysicalLayer()->FindEntity("player"), player);
    static const char* const classes[] = {"pcdefaultcamera", "pcmesh",         "pclinearmovement",
                                          "pcactormove",     "pccommandinput", "pctooltip",
                                          "pctimer",         "pcproperties"};
    iCelPropertyClassList* list = player->GetPropertyClassList();
    EXPECT_EQ(list->GetCount(), 8u);
    // The second bound keeps the loop inside a list that is too short; the count check above has
    // already reported that. The names are compared by index, so the order of the classes matters
    // too.
    for (size_t i = 0; i < 8 && i < list->GetCount(); ++i)
      EXPECT_STREQ(list->Get(i)->GetName(), classes[i]);
    EXPECT_EQ(app.Property(player, "lives"), 2);
    csRef<iPcTooltip> lives(celQueryPropertyClassEntity<iPcTooltip>(player));
    EXPECT_STREQ(lives->GetText(), "LIVES 2");
    EXPECT_TRUE(lives->IsVisible());
    csRef<iPcDefaultCamera> camera(celQueryPropertyClassEntity<iPcDefaultCamera>(player));
    EXPECT_EQ(camera->GetMode(), iPcDefaultCamera::thirdperson);
    EXPECT_TRUE(Has(Animations(app), "stand"));
    csRef<iPcCommandInput> input(celQueryPropertyClassEntity<iPcCommandInput>(player));
    for (const char* key : {"up", "down", "left", "right", "a", "s", "d"})
      EXPECT_NE(input->GetBind(key), nullptr) << key;
    for (const char* key : {"w", "space", "return", "escape"})
      EXPECT_EQ(input->GetBind(key), nullptr) << key;
    PlayerView v = Look(app);
    EXPECT_TRUE(v.position.IsFinite());
    // Ends the run in the first level frame, so these checks are made once.
    return false;
  });
  EXPECT_EQ(CountOf(run.output, "ERROR"), 0) << run.output;
}

TEST(PlayerTest, ArrowsWalkAndTurnAndReleaseStops) {
  PlayerView start, walked, stopped, turned;
  RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == kFrameStartLevel) app.Send("menu", "enter_game");
    if (frame == 30) start = Look(app);  // settled on the ground
    if (frame == 30) app.Key(CSKEY_UP, true);
    if (frame == 90) {
      walked = Look(app);
      app.Key(CSKEY_UP, false);
    }
    if (frame == 120) {
      stopped = Look(app);
      app.Key(CSKEY_LEFT, true);
    }
    if (frame == 150) {
      turned = Look(app);
      app.Key(CSKEY_LEFT, false);
      return false;
    }
    return true;
  });
  // If the run ended early or the movement class was missing, the differences below would be taken
  // from empty views.
  ASSERT_TRUE(start.has && walked.has && stopped.has && turned.has);
  // The start faces +Z (yrot π): forward is (−sin θ, 0, −cos θ).
  csVector3 forward(-std::sin(start.yrot), 0, -std::cos(start.yrot));
  csVector3 moved = walked.position - start.position;
  // The dot product is the distance covered in the facing direction. The key is down for 60
  // frames, 0.96 s, so about 3 units a second give some 2.9 units, between the two bounds.
  float along = csDot(moved, forward);
  EXPECT_GT(along, 2.0f) << "about 3 units a second for 0.96 s";
  EXPECT_LT(along, 3.5f);
  // With a forward vector of length one, this cross product is the distance walked sideways.
  EXPECT_LT(std::fabs(moved.x * forward.z - moved.z * forward.x), 0.3f) << "straight ahead";
  csVector3 drift = stopped.position - walked.position;
  EXPECT_LT(std::hypot(drift.x, drift.z), 0.3f) << "releasing up stops the walk";
  // Left is held from frame 120 to 150, 0.48 s, so the expected turn is 1.75 × 0.48 = 0.84
  // radians.
  EXPECT_NEAR(turned.yrot - stopped.yrot, 1.75f * 0.48f, 0.1f) << "turning left raises θ";
}

TEST(PlayerTest, JumpLocksForOneSecondAndCameraAndShotRespond) {
  // The peaks start far below any real height, so the first sample replaces them. A window that is
  // never reached leaves its peak there, and the checks for a jump fail.
  float groundY = 0, peakAfterFirst = -1e9f, peakAfterSecond = -1e9f, peakAfterThird = -1e9f;
  std::vector<std::string> afterShot;
  iPcDefaultCamera::CameraMode modeAfterA = iPcDefaultCamera::thirdperson;
  RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == kFrameStartLevel) app.Send("menu", "enter_game");
    if (frame < 30) return true;
    PlayerView v = Look(app);
    if (frame == 30) {
      groundY = v.position.y;
      // Pressing and releasing within one frame makes a single tap, so a later jump cannot come
      // from a key still held.
      app.Key('d', true);
      app.Key('d', false);
    }
    if (frame > 30 && frame < 60) peakAfterFirst = std::max(peakAfterFirst, v.position.y);
    if (frame == 60) {  // 480 ms after the first jump, back on the ground or nearly
      app.Key('d', true);
      app.Key('d', false);
    }
    // This window may still catch the end of the first jump, so the second peak is compared with
    // the first peak and not with the ground.
    if (frame > 60 && frame < 90) peakAfterSecond = std::max(peakAfterSecond, v.position.y);
    if (frame == 110) {  // 1280 ms after the first: landed and unlocked
      app.Key('d', true);
      app.Key('d', false);
    }
    if (frame > 110 && frame < 135) peakAfterThird = std::max(peakAfterThird, v.position.y);
    if (frame == 140) {
      app.Key('a', true);
      app.Key('s', true);
    }
    // Two frames after the presses, the camera mode and the shot animation are read in the same
    // frame.
    if (frame == 142) {
      csRef<iPcDefaultCamera> camera(
          celQueryPropertyClassEntity<iPcDefaultCamera>(app.PlayerEntity()));
      modeAfterA = camera->GetMode();
      afterShot = Animations(app);
      return false;
    }
    return true;
  });
  EXPECT_GT(peakAfterFirst - groundY, 1.0f) << "the first press jumps";
  EXPECT_LE(peakAfterSecond, peakAfterFirst + 0.05f) << "a press within 1000 ms adds no jump";
  EXPECT_GT(peakAfterThird - groundY, 1.0f) << "after the lock the character jumps again";
  EXPECT_EQ(modeAfterA, iPcDefaultCamera::firstperson);
  EXPECT_TRUE(Has(afterShot, "shoot"));
}

// A character is set on the ground where it is placed, so a jump in the
// first frames of a level leaves the ground like any later one.
class EarlyJumpTest : public testing::TestWithParam<int> {};

// The starting height and the ground state are read in the first level frame, before the tap, even
// when the parameter is 0 and both fall in the same frame.
TEST_P(EarlyJumpTest, LeavesTheGround) {
  const unsigned long jumpFrame = kFirstLevelFrame + GetParam();
  float startY = 0, peak = -1e9f;
  bool standingAtStart = false;
  RunGame([&](MainAppTestAccess& app, unsigned long frame) {
    if (frame == kFrameStartLevel) app.Send("menu", "enter_game");
    if (frame < kFirstLevelFrame) return true;
    PlayerView v = Look(app);
    if (frame == kFirstLevelFrame) {
      csRef<iPcLinearMovement> move(
          celQueryPropertyClassEntity<iPcLinearMovement>(app.PlayerEntity()));
      standingAtStart = move && move->IsOnGround();
      startY = v.position.y;
    }
    if (frame == jumpFrame) {
      app.Key('d', true);
      app.Key('d', false);
    }
    // Sampling begins in the frame after the tap and runs for 40 frames, 640 ms, long enough to
    // see the rise.
    if (frame > jumpFrame) peak = std::max(peak, v.position.y);
    return frame < jumpFrame + 40;
  });
  EXPECT_TRUE(standingAtStart) << "placed on the ground, not above it";
  EXPECT_GT(peak - startY, 1.0f) << "the jump leaves the ground";
}

// The parameter counts frames from the first level frame: 0 jumps in frame 4 and 1 in frame 5.
INSTANTIATE_TEST_SUITE_P(FirstFramesOfALevel, EarlyJumpTest, testing::Values(0, 1),
                         [](const auto& info) {
                           return "LevelFrame" + std::to_string(info.param);
                         });

}  // namespace
