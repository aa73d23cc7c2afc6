/*
 * Turns motion targets into bone rotations for building animations. KeyCurve and cyclePhase supply
 * values over time, solveLeg places an ankle by angles in the side plane, and solveLimb places any
 * two-bone limb in space using the joint positions and turns from solveSkeleton. Both solvers
 * write parent-relative rotations into the Pose, so whatever moves the parents has to be settled
 * first.
 */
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

// Holds the first and last values outside the keys and eases between neighbours: keys (0, 0) and
// (1, 10) give 5 at 0.5. There must be at least one key, in ascending time.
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

// Subtracting the floor keeps negative phases in range: time 0.1, period 0.4 and offset -0.5 give
// -0.25, which becomes 0.75. The period must not be zero.
float cyclePhase(float time, float period, float offset) {
  const float p = time / period + offset;
  return p - std::floor(p);
}

void solveLeg(Pose& pose, const LegRig& leg, Vec3 hipsOffset, float hipsPitchDeg, Vec3 ankleTarget,
              float footPitchDeg) {
  const float l1 = length(leg.knee - leg.hip), l2 = length(leg.ankle - leg.knee);
  const Quat hipsTurn = axisAngle({1, 0, 0}, degrees(hipsPitchDeg));
  // Moving and pitching the hips carries the hip joint along, so the leg is solved from where it
  // really starts.
  const Vec3 hip = leg.hipsJoint + hipsOffset + rotate(hipsTurn, leg.hip - leg.hipsJoint);

  // Sideways distance is dropped, as the leg only turns about X.
  Vec3 toAnkle{0, ankleTarget.y - hip.y, ankleTarget.z - hip.z};
  // A target out of reach leaves the leg nearly straight, pointing at it.
  const float d =
      std::clamp(length(toAnkle), std::fabs(l1 - l2) + kReachMargin, l1 + l2 - kReachMargin);
  const float lineAngle = swingAngle({}, toAnkle);
  // Law of cosines. With both bones 0.25 long and d = 0.4, each angle has cosine 0.8, about 37
  // degrees, so the knee bends by about 74.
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
  // Each bone inherits the turns above it, so these are subtracted. With hips pitched 5, thighTurn
  // 30, shinTurn -20 and a level foot, the bones get 25, -50 and 20, and the chain sums to 0.
  pose.rotate(leg.thigh, radToDeg(thighTurn) - hipsPitchDeg, 0, 0);
  pose.rotate(leg.shin, radToDeg(shinTurn - thighTurn), 0, 0);
  pose.rotate(leg.foot, footPitchDeg - radToDeg(shinTurn), 0, 0);
}

// One pass suffices because parents precede their children in the bone list; a child listed first
// would read an unset state.
std::vector<BoneState> solveSkeleton(const SkeletonDef& skeleton, const Pose& pose) {
  const auto& bones = skeleton.bones();
  std::vector<BoneState> states(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    const int b = static_cast<int>(i);
    const Vec3 local = skeleton.localTranslation(b) + pose.offset(b);
    if (bones[i].parent < 0) {
      states[i] = {local, pose.rotation(b)};
    } else {
      const BoneState& parent = states[bones[i].parent];
      states[i] = {parent.joint + rotate(parent.turn, local), parent.turn * pose.rotation(b)};
    }
  }
  return states;
}

// The three names must exist, each bone being the direct child of the one before. The pole is a
// direction that the middle joint bends towards, not a point.
void solveLimb(Pose& pose, const SkeletonDef& skeleton, const LimbRig& limb, Vec3 target,
               Vec3 pole) {
  const int upper = skeleton.find(limb.upper), lower = skeleton.find(limb.lower),
            tip = skeleton.find(limb.tip);
  const auto& bones = skeleton.bones();
  // Bone vectors of the bind pose, and the limb's lengths.
  const Vec3 upperBind = bones[lower].joint - bones[upper].joint;
  const Vec3 lowerBind = bones[tip].joint - bones[lower].joint;
  const float l1 = length(upperBind), l2 = length(lowerBind);

  // Clearing old turns first makes the result independent of earlier ones and exposes the parent's
  // turn at the upper bone.
  pose.setRotation(upper, Quat{});
  pose.setRotation(lower, Quat{});
  const std::vector<BoneState> rest = solveSkeleton(skeleton, pose);
  const Vec3 root = rest[upper].joint;
  const Quat parentTurn = rest[upper].turn;  // the parent's, as the upper bone is unturned

  const Vec3 toTarget = target - root;
  const float d =
      std::clamp(length(toTarget), std::fabs(l1 - l2) + kReachMargin, l1 + l2 - kReachMargin);
  const Vec3 along = normalize(toTarget);
  // Only the part of the pole across the limb matters. If it runs along the limb nothing remains,
  // so an axis not parallel to the limb stands in and is made perpendicular next.
  Vec3 bend = pole - along * dot(pole, along);
  if (length(bend) < 1e-6f) bend = std::fabs(along.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  bend = normalize(bend - along * dot(bend, along));
  // The middle joint: a along the root-target line, h out towards the pole.
  const float a = (l1 * l1 - l2 * l2 + d * d) / (2 * d);
  const float h = std::sqrt(std::max(0.0f, l1 * l1 - a * a));
  const Vec3 middle = root + along * a + bend * h;
  const Vec3 end = root + along * d;

  // The lower bone starts from the upper's new turn, so it is rotated only by what is still
  // lacking.
  const Quat upperTurn = turnBetween(rotate(parentTurn, upperBind), middle - root) * parentTurn;
  const Quat lowerTurn = turnBetween(rotate(upperTurn, lowerBind), end - middle) * upperTurn;
  // solveSkeleton multiplies parent turn by local turn; the conjugate undoes the parent's share.
  pose.setRotation(upper, conjugate(parentTurn) * upperTurn);
  pose.setRotation(lower, conjugate(upperTurn) * lowerTurn);
}

}  // namespace model::motion
