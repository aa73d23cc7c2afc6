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

}  // namespace model::motion
