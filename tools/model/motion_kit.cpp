#include "motion_kit.h"

#include <algorithm>
#include <cmath>

namespace model::motion {

namespace {
constexpr float kReachMargin = 1e-4f;  // keeps the knee's cosine inside [-1, 1]

// Angle of a downward limb from -Y, positive when it swings towards -Z (forwards),
// which is also the sense of a positive turn about +X.
float swingAngle(Vec3 from, Vec3 to) { return std::atan2(-(to.z - from.z), -(to.y - from.y)); }

float radToDeg(float r) { return r * 180.0f / kPi; }
}  // namespace

float KeyCurve::operator()(float time) const {
  if (time <= keys_.front().first) return keys_.front().second;
  for (size_t i = 1; i < keys_.size(); ++i) {
    if (time <= keys_[i].first) {
      const auto& [t0, v0] = keys_[i - 1];
      const auto& [t1, v1] = keys_[i];
      return v0 + (v1 - v0) * smoothstep(t0, t1, time);
    }
  }
  return keys_.back().second;
}

float cyclePhase(float time, float period, float offset) {
  const float p = time / period + offset;
  return p - std::floor(p);
}

void solveLeg(Pose& pose, const LegRig& leg, Vec3 hipsOffset, float hipsPitchDeg, Vec3 ankleTarget,
              float footPitchDeg) {
  const float l1 = length(leg.knee - leg.hip), l2 = length(leg.ankle - leg.knee);
  const Quat hipsTurn = axisAngle({1, 0, 0}, degrees(hipsPitchDeg));
  const Vec3 hip = leg.hipsJoint + hipsOffset + rotate(hipsTurn, leg.hip - leg.hipsJoint);

  Vec3 toAnkle{0, ankleTarget.y - hip.y, ankleTarget.z - hip.z};
  const float d =
      std::clamp(length(toAnkle), std::fabs(l1 - l2) + kReachMargin, l1 + l2 - kReachMargin);
  const float lineAngle = swingAngle({}, toAnkle);
  const float atHip =
      std::acos(std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f));
  const float atAnkle =
      std::acos(std::clamp((l2 * l2 + d * d - l1 * l1) / (2 * l2 * d), -1.0f, 1.0f));
  const float thighAngle = lineAngle + atHip;  // knee in front of the hip-ankle line
  const float shinAngle = lineAngle - atAnkle;

  const float thighRest = swingAngle(leg.hip, leg.knee);
  const float shinRest = swingAngle(leg.knee, leg.ankle);
  const float thighTurn = thighAngle - thighRest;
  const float shinTurn = shinAngle - shinRest;
  pose.rotate(leg.thigh, radToDeg(thighTurn) - hipsPitchDeg, 0, 0);
  pose.rotate(leg.shin, radToDeg(shinTurn - thighTurn), 0, 0);
  pose.rotate(leg.foot, footPitchDeg - radToDeg(shinTurn), 0, 0);
}

}  // namespace model::motion
