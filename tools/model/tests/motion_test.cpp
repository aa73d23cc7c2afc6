// Skin weights across joints, leg and limb IK, the sampling of animations into keyframes.
#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>
#include <gtest/gtest.h>

#include <cmath>

#include "animation_def.h"
#include "cal3d_convert.h"
#include "motion_kit.h"
#include "skinning.h"

namespace model {
namespace {

struct WeightCase {
  float along;  // distance from the joint towards the other bone
  float expectedOther;
};

void PrintTo(const WeightCase& c, std::ostream* os) { *os << "along " << c.along; }

class JointBlendTest : public ::testing::TestWithParam<WeightCase> {};

TEST_P(JointBlendTest, WeightsCrossTheJointHalfAndHalf) {
  const Skin skin{1, {JointBlend{2, {0, 1, 0}, {0, -1, 0}, 0.1f}}};
  const auto w = skinWeights(skin, Vec3{0.3f, 1 - GetParam().along, 0});
  float sum = 0, other = 0;
  for (const Influence& i : w) {
    sum += i.weight;
    if (i.bone == 2) other = i.weight;
  }
  EXPECT_NEAR(sum, 1, 1e-6f);
  EXPECT_NEAR(other, GetParam().expectedOther, 1e-3f);
  for (size_t i = 1; i < w.size(); ++i) EXPECT_GE(w[i - 1].weight, w[i].weight);
}

INSTANTIATE_TEST_SUITE_P(Along, JointBlendTest,
                         ::testing::Values(WeightCase{-0.5f, 0}, WeightCase{-0.1f, 0},
                                           WeightCase{0, 0.5f}, WeightCase{0.05f, 0.84375f},
                                           WeightCase{0.1f, 1}, WeightCase{0.4f, 1}));

// A leg like Kelvox's: hips joint above the hip, knee and ankle slightly off vertical.
SkeletonDef legSkeleton() {
  SkeletonDef s;
  s.add("root", "", {0, 0, 0});
  s.add("hips", "root", {0, 0.56f, 0});
  s.add("thigh", "hips", {0.085f, 0.53f, 0});
  s.add("shin", "thigh", {0.09f, 0.3f, -0.005f});
  s.add("foot", "shin", {0.095f, 0.075f, 0.01f});
  return s;
}

struct LegCase {
  float lift, forward, hipsDrop, hipsPitch, footPitch;
};

void PrintTo(const LegCase& c, std::ostream* os) {
  *os << "lift " << c.lift << " forward " << c.forward << " hips drop " << c.hipsDrop
      << " hips pitch " << c.hipsPitch << " foot pitch " << c.footPitch;
}

class LegIkTest : public ::testing::TestWithParam<LegCase> {};

TEST_P(LegIkTest, PutsTheAnkleOnTargetWithTheKneeForward) {
  const SkeletonDef s = legSkeleton();
  const auto& b = s.bones();
  const motion::LegRig rig{"thigh", "shin", "foot", b[1].joint, b[2].joint, b[3].joint, b[4].joint};
  const LegCase c = GetParam();
  const Vec3 hipsOffset{0, -c.hipsDrop, 0};
  const Vec3 target = b[4].joint + Vec3{0, c.lift, -c.forward};
  Pose pose(s);
  pose.rotate("hips", c.hipsPitch, 0, 0);
  motion::solveLeg(pose, rig, hipsOffset, c.hipsPitch, target, c.footPitch);

  // Forward kinematics the way Cal3D chains bones: parent rotation, then own.
  const Quat hips = pose.rotation(1);
  const Quat thigh = hips * pose.rotation(2);
  const Quat shin = thigh * pose.rotation(3);
  const Quat foot = shin * pose.rotation(4);
  const Vec3 hipsPos = b[1].joint + hipsOffset;
  const Vec3 hip = hipsPos + rotate(hips, s.localTranslation(2));
  const Vec3 knee = hip + rotate(thigh, s.localTranslation(3));
  const Vec3 ankle = knee + rotate(shin, s.localTranslation(4));
  EXPECT_NEAR(ankle.y, target.y, 1e-3f);
  EXPECT_NEAR(ankle.z, target.z, 1e-3f);
  // The knee bends forwards: it lies in front of (more -Z than) the hip-ankle line.
  const float along = (knee.y - hip.y) / (ankle.y - hip.y);
  EXPECT_LT(knee.z, hip.z + (ankle.z - hip.z) * along + 1e-4f);
  // The sole's pitch is the one asked for: toe up is a turn of +X.
  const Vec3 toe = rotate(foot, {0, 0, -1});
  EXPECT_NEAR(std::atan2(toe.y, -toe.z) * 180 / 3.14159265f, c.footPitch, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Targets, LegIkTest,
                         ::testing::Values(LegCase{0, 0, 0, 0, 0}, LegCase{0, 0, 0.1f, 0, 0},
                                           LegCase{0.05f, 0.14f, 0.03f, 0, 12},
                                           LegCase{0.02f, -0.14f, 0.03f, 0, -28},
                                           LegCase{0, 0, 0.11f, -14, 0},
                                           LegCase{0.24f, 0.08f, -0.04f, -10, -10}));

// An insect's leg: femur up and out from the body, tibia down to the foot.
SkeletonDef insectSkeleton() {
  SkeletonDef s;
  s.add("root", "", {0, 0, 0});
  s.add("body", "root", {0, 0.27f, -0.1f});
  s.add("femur", "body", {0.05f, 0.215f, -0.1f});
  s.add("tibia", "femur", {0.23f, 0.345f, -0.11f});
  s.add("foot", "tibia", {0.41f, 0, -0.1f});
  return s;
}

struct LimbCase {
  const char* what;
  Vec3 bodyOffset;
  Quat bodyTurn;
  Vec3 target;
};

void PrintTo(const LimbCase& c, std::ostream* os) { *os << c.what; }

class LimbSolverTest : public ::testing::TestWithParam<LimbCase> {};

// The pose goes through Cal3D, the way the game plays it: the foot lands on target and
// the knee bends out towards the pole, whatever the body does.
TEST_P(LimbSolverTest, PutsTheTipOnTargetWithTheMiddleJointOut) {
  const SkeletonDef s = insectSkeleton();
  const LimbCase c = GetParam();
  Pose pose(s);
  pose.translate("body", c.bodyOffset);
  pose.rotate("body", c.bodyTurn);
  const Vec3 pole = rotate(c.bodyTurn, Vec3{0, 1, 0});
  motion::solveLimb(pose, s, {"femur", "tibia", "foot"}, c.target, pole);

  CalCoreModel core("insect");
  core.setCoreSkeleton(s.toCal3d());
  const AnimationDef still{"still", 1.0f, false, 1, {}, [&](float, Pose& p) { p = pose; }};
  const int id = core.addCoreAnimation(toCal3d(still, s));
  {
    CalModel model(&core);
    model.getMixer()->blendCycle(id, 1.0f, 0.0f);
    model.update(0.0f);
    auto at = [&](int bone) {
      return fromCal(model.getSkeleton()->getBone(bone)->getTranslationAbsolute());
    };
    const Vec3 hip = at(2), knee = at(3), foot = at(4);
    EXPECT_NEAR(length(foot - c.target), 0, 1e-3f);
    // Our own chain agrees with Cal3D's.
    const std::vector<motion::BoneState> ours = motion::solveSkeleton(s, pose);
    EXPECT_NEAR(length(ours[3].joint - knee), 0, 1e-4f);
    // Bones keep their lengths, and the knee is on the pole's side of the hip-foot line.
    EXPECT_NEAR(length(knee - hip), length(s.bones()[3].joint - s.bones()[2].joint), 1e-4f);
    const Vec3 along = normalize(foot - hip);
    const Vec3 out = (knee - hip) - along * dot(knee - hip, along);
    EXPECT_GT(dot(out, pole), 0.05f);
  }
  releaseTracks(core.getCoreAnimation(id));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LimbSolverTest,
    ::testing::Values(
        LimbCase{"rest", {}, {}, {0.41f, 0, -0.1f}},
        LimbCase{"stepped forward", {}, {}, {0.4f, 0, -0.26f}},
        LimbCase{"stepped back and lifted", {}, {}, {0.43f, 0.07f, 0.06f}},
        LimbCase{"body lowered and rolled", {0, -0.03f, 0}, eulerXYZ(0, 4, 6), {0.41f, 0, -0.1f}},
        LimbCase{"body reared up", {0, 0.09f, 0.02f}, eulerXYZ(42, 0, 0), {0.36f, 0, -0.05f}},
        LimbCase{"raised into the air", {}, eulerXYZ(30, 0, 0), {0.3f, 0.45f, -0.35f}}));

TEST(AnimationSamplingTest, LoopsCloseAndActionsDriveOnlyTheirBones) {
  const SkeletonDef s = legSkeleton();
  AnimationDef loop{"sway", 1.0f, true, 10, {}, [](float t, Pose& p) {
                      p.rotate("thigh", 20 * std::sin(2 * 3.14159265f * t) + 5 * t, 0, 0);
                    }};
  CalCoreAnimationPtr core(toCal3d(loop, s));
  // Only the thigh moves, so only it gets a track; its last key repeats the first even
  // though the pose function itself drifts (5 * t).
  ASSERT_EQ(core->getTrackCount(), 1u);
  CalCoreTrack* track = core->getListCoreTrack().front();
  EXPECT_EQ(track->getCoreBoneId(), 2);
  ASSERT_EQ(track->getCoreKeyframeCount(), 11);
  const CalQuaternion first = track->getCoreKeyframe(0)->getRotation();
  const CalQuaternion last = track->getCoreKeyframe(10)->getRotation();
  EXPECT_FLOAT_EQ(first.x, last.x);
  EXPECT_FLOAT_EQ(first.w, last.w);
  EXPECT_FLOAT_EQ(track->getCoreKeyframe(10)->getTime(), 1.0f);
  // Keys carry the bone's own offset from its parent.
  const CalVector t = track->getCoreKeyframe(5)->getTranslation();
  EXPECT_NEAR(t.y, -0.03f, 1e-6f);
  releaseTracks(core.get());

  AnimationDef action{"wave", 0.5f, false, 5, {"shin", "foot"}, [](float, Pose&) {}};
  CalCoreAnimationPtr act(toCal3d(action, s));
  EXPECT_EQ(act->getTrackCount(), 2u);
  EXPECT_NE(act->getCoreTrack(3), nullptr);
  EXPECT_NE(act->getCoreTrack(4), nullptr);
  EXPECT_EQ(act->getCoreTrack(2), nullptr);
  releaseTracks(act.get());
}

TEST(QuaternionConventionTest, CalThreeDTurnsVectorsLikeOurQuaternions) {
  const Quat q = eulerXYZ(30, -50, 70);
  const Vec3 v{0.2f, -1, 0.4f};
  CalVector cv = toCal(v);
  cv *= toCal(q);
  const Vec3 expected = rotate(q, v);
  EXPECT_NEAR(cv.x, expected.x, 1e-5f);
  EXPECT_NEAR(cv.y, expected.y, 1e-5f);
  EXPECT_NEAR(cv.z, expected.z, 1e-5f);
}

}  // namespace
}  // namespace model
