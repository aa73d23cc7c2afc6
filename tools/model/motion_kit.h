// Tools for writing animations: eased key curves, loop phases and two-bone leg IK.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "animation_def.h"
#include "vec_math.h"

namespace model::motion {

// A value given at key times, eased in and out between neighbouring keys (so every
// key is a held extreme). Before the first and after the last key the value holds.
class KeyCurve {
 public:
  KeyCurve(std::initializer_list<std::pair<float, float>> keys) : keys_(keys) {}
  float operator()(float time) const;

 private:
  std::vector<std::pair<float, float>> keys_;
};

// Phase in [0, 1) of `time` in a cycle of `period` seconds, shifted by `offset` cycles.
float cyclePhase(float time, float period, float offset = 0);

// A leg of three bones (thigh, shin, foot) hanging straight down from its hip joint,
// bending only at the knee. Places the ankle at `ankleTarget` (model space, only y and
// z are honoured), knee forwards, with the sole pitched by `footPitchDeg` (toe up is
// positive), accounting for the hips' own lift and pitch.
struct LegRig {
  std::string thigh, shin, foot;
  Vec3 hipsJoint, hip, knee, ankle;  // bind pose
};
void solveLeg(Pose& pose, const LegRig& leg, Vec3 hipsOffset, float hipsPitchDeg, Vec3 ankleTarget,
              float footPitchDeg);

// Where a bone's joint is and how it is turned in model space.
struct BoneState {
  Vec3 joint;
  Quat turn;
};

// Every bone of a pose in model space, chained the way Cal3D chains them: a child's
// offset turns with its parent, and its own turn applies after its parent's.
std::vector<BoneState> solveSkeleton(const SkeletonDef& skeleton, const Pose& pose);

// A limb of two bones in any direction (an insect's femur and tibia): `upper` and `lower`
// are turned so that the joint of `tip`, a child of `lower`, reaches `target`, with the
// middle joint bending out towards `pole`. Both bones' earlier turns are replaced; the
// bones above them must be posed first. An unreachable target leaves the limb stretched
// towards it.
struct LimbRig {
  std::string upper, lower, tip;
};
void solveLimb(Pose& pose, const SkeletonDef& skeleton, const LimbRig& limb, Vec3 target,
               Vec3 pole);

}  // namespace model::motion
