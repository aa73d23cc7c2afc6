// The ant's animations. Angles are degrees about the model's axes: a positive X turn
// lifts the front of the body (and swings the abdomen, which points back, downwards); a
// positive Y turn swings the front to the left. The feet are placed by two-bone IK, so
// planted feet stay put whatever the body does.
#include <cmath>

#include "ant.h"
#include "ant_rig.h"
#include "motion_kit.h"

namespace model {

using namespace ant;
using motion::KeyCurve;

namespace {

// The ground speed "walk" covers at its authored rate, Kelvox's: the game measures it
// from the walk's planted feet when it loads the model (engine/cal3d/cal3d_stride.h) and
// plays the walk faster or slower in proportion: at the ant's 3 units a second, about
// five times as fast.
constexpr float kStrideSpeed = 0.586f;

// Idle.
constexpr float kStandPeriod = 2.0f;
constexpr float kBreathBob = 0.004f;

// Walk: an alternating tripod gait, one step of each tripod per cycle. A planted foot
// slides back kStroke over kDuty of the cycle, at kStrideSpeed.
constexpr float kWalkPeriod = 1.0f;
constexpr float kDuty = 0.55f;  // part of the cycle a foot is down: both tripods overlap
// In the model's own units: the engine scales it by kAntScale.
constexpr float kStroke = kStrideSpeed * kDuty * kWalkPeriod / kAntScale;
constexpr float kFootLift = 0.075f;
constexpr float kWalkBob = 0.006f;

// Shoot: reared up on the hind legs, abdomen swung forward under the body, a spit each
// cycle.
constexpr float kShootPeriod = 1.0f;
constexpr float kRearPitch = 42.0f;    // the thorax, nose up
constexpr float kRearLift = 0.09f;     // the hind legs straighten
constexpr float kGasterCurl = 132.0f;  // waist and abdomen together
constexpr float kClawsUp = 0.2f;       // front feet raised, in the thorax's frame

// The two tripods: front and hind legs of one side with the middle leg of the other.
bool firstTripod(float sign, int pair) { return (sign > 0) == (pair != 1); }

class AntRig {
 public:
  explicit AntRig(const SkeletonDef& skeleton) : skeleton_(skeleton) {
    for (int side = 0; side < 2; ++side) {
      const float sign = side == 0 ? 1.0f : -1.0f;
      for (int pair = 0; pair < kLegPairs; ++pair) {
        const LegJoints& j = kLegs[pair];
        const Vec3 hip = ant::side(j.hip, sign), knee = ant::side(j.knee, sign),
                   foot = ant::side(j.foot, sign);
        const Vec3 along = normalize(foot - hip);
        poles_[side][pair] = (knee - hip) - along * dot(knee - hip, along);
      }
    }
  }

  static Vec3 bindFoot(float sign, int pair) { return side(kLegs[pair].foot, sign); }

  // Puts each foot at its target (model space), knees up and out as in the bind pose,
  // turned with the thorax. Pose the body first.
  void placeFeet(Pose& p, const Vec3 (&feet)[2][kLegPairs]) const {
    const Quat thorax = motion::solveSkeleton(skeleton_, p)[skeleton_.find("thorax")].turn;
    for (int side = 0; side < 2; ++side) {
      const float sign = side == 0 ? 1.0f : -1.0f;
      for (int pair = 0; pair < kLegPairs; ++pair) {
        motion::solveLimb(p, skeleton_,
                          {legBone("femur", sign, pair), legBone("tibia", sign, pair),
                           legBone("foot", sign, pair)},
                          feet[side][pair], rotate(thorax, poles_[side][pair]));
      }
    }
  }

  // A point given in the thorax's bind frame (model space at rest), where the posed
  // thorax carries it.
  Vec3 withThorax(const Pose& p, Vec3 atRest) const {
    const int thorax = skeleton_.find("thorax");
    const motion::BoneState s = motion::solveSkeleton(skeleton_, p)[thorax];
    return s.joint + rotate(s.turn, atRest - skeleton_.bones()[thorax].joint);
  }

 private:
  SkeletonDef skeleton_;
  Vec3 poles_[2][kLegPairs];
};

void openJaws(Pose& p, float deg) {
  for (float sign : {1.0f, -1.0f}) p.rotate("mandible" + sideSuffix(sign), 0, -deg * sign, 0);
}

// Feelers: `lift` swings them up and back, `spread` outwards, `curl` bends the feelers
// down at the elbow.
void feelers(Pose& p, float sign, float lift, float spread, float curl) {
  p.rotate("antenna" + sideSuffix(sign), lift, -spread * sign, 0);
  p.rotate("flagellum" + sideSuffix(sign), -curl, 0, 0);
}

// ---- stand ----
void stand(const AntRig& rig, float t, Pose& p) {
  const float a = 2 * kPi * t / kStandPeriod;
  p.translate("thorax", {0, -kBreathBob * (1 - std::cos(a)) * 0.5f, 0});
  p.rotate("thorax", 0.6f * std::sin(a), 0, 0);
  p.rotate("head", -1.5f * std::sin(a), 2.5f * std::sin(a * 0.5f), 0);
  p.rotate("petiole", 1.5f * std::sin(a + 0.6f), 0, 0);
  p.rotate("gaster", 2.0f * std::sin(a + 1.2f), 0, 0);
  openJaws(p, 4 + 4 * std::sin(a));
  // The feelers taste the air, each in its own rhythm.
  feelers(p, 1, 4 * std::sin(a), 6 * std::sin(a + 1), 6 + 5 * std::sin(2 * a));
  feelers(p, -1, 4 * std::sin(a + 2), 6 * std::sin(a + 2.5f), 6 + 5 * std::sin(2 * a + 1));
  Vec3 feet[2][kLegPairs];
  for (int side = 0; side < 2; ++side)
    for (int pair = 0; pair < kLegPairs; ++pair)
      feet[side][pair] = AntRig::bindFoot(side == 0 ? 1.0f : -1.0f, pair);
  rig.placeFeet(p, feet);
}

// ---- walk ----
// Where a foot is at phase u of its own cycle: u = 0 sets it down in front.
Vec3 footStep(float u) {
  if (u < kDuty) return {0, 0, -kStroke * (0.5f - u / kDuty)};  // sliding back under the body
  const float w = (u - kDuty) / (1 - kDuty);                    // swinging forwards
  return {0.015f * std::sin(kPi * w), kFootLift * std::sin(kPi * w),
          kStroke * (0.5f - smoothstep(0.0f, 1.0f, w))};
}

void walk(const AntRig& rig, float t, Pose& p) {
  const float u = motion::cyclePhase(t, kWalkPeriod);
  const float a = 2 * kPi * u;
  // Each tripod's push rolls and turns the body a little towards its side.
  p.translate("thorax", {0, -0.01f - kWalkBob * std::cos(2 * a), 0});
  p.rotate("thorax", 0, 2.0f * std::sin(a), 1.5f * std::cos(a));
  p.rotate("head", -2, -3.0f * std::sin(a), 0);
  p.rotate("petiole", 0, -2.0f * std::sin(a - 0.5f), 0);
  p.rotate("gaster", 2 * std::cos(2 * a), -3.0f * std::sin(a - 1.0f), 0);
  openJaws(p, 6);
  feelers(p, 1, -6 + 8 * std::sin(a), 10 + 6 * std::sin(a), 10);
  feelers(p, -1, -6 - 8 * std::sin(a), 10 - 6 * std::sin(a), 10);
  Vec3 feet[2][kLegPairs];
  for (int side = 0; side < 2; ++side) {
    const float sign = side == 0 ? 1.0f : -1.0f;
    for (int pair = 0; pair < kLegPairs; ++pair) {
      Vec3 step = footStep(motion::cyclePhase(u, 1, firstTripod(sign, pair) ? 0.0f : 0.5f));
      step.x *= sign;
      feet[side][pair] = AntRig::bindFoot(sign, pair) + step;
    }
  }
  rig.placeFeet(p, feet);
}

// ---- shoot ----
void shoot(const AntRig& rig, float t, Pose& p) {
  const KeyCurve rear{{0, 0.88f}, {0.25f, 1}, {0.55f, 1}, {0.85f, 0.88f}};
  const KeyCurve spit{{0.3f, 0}, {0.4f, 1}, {0.62f, 0}};
  const float r = rear(t), k = spit(t);
  // Spitting, the body lunges forwards a little.
  const float pitch = kRearPitch * r - 8 * k;

  // Rear up about the hind hips, which rise as the hind legs straighten.
  const Vec3 pivot{0, kLegs[2].hip.y, kLegs[2].hip.z};
  const Quat turn = axisAngle({1, 0, 0}, degrees(pitch));
  p.translate("thorax",
              pivot + rotate(turn, kThorax - pivot) - kThorax + Vec3{0, kRearLift * r, 0});
  p.rotate("thorax", turn);
  // The head looks ahead again, thrusting forwards and opening its jaws to spit.
  p.rotate("head", -0.6f * pitch - 10 * k, 0, 0);
  p.translate("head", {0, 0, -0.02f * k});
  openJaws(p, 12 + 24 * k);
  // Abdomen forwards between the legs, pumping as it spits.
  const float curl = kGasterCurl * r + 16 * k;
  p.rotate("petiole", 0.45f * curl, 0, 0);
  p.rotate("gaster", 0.55f * curl, 0, 0);
  const float wave = std::sin(2 * kPi * t / kShootPeriod);
  feelers(p, 1, 30 * r, 18, 20 + 6 * wave);
  feelers(p, -1, 30 * r, 18, 20 - 6 * wave);

  Vec3 feet[2][kLegPairs];
  for (int side = 0; side < 2; ++side) {
    const float sign = side == 0 ? 1.0f : -1.0f;
    // Front legs raised and pawing, the others planted.
    const Vec3 claws =
        AntRig::bindFoot(sign, 0) + Vec3{-0.04f * sign, kClawsUp + 0.03f * wave * sign, 0.02f};
    feet[side][0] = rig.withThorax(p, claws);
    feet[side][1] = AntRig::bindFoot(sign, 1);
    feet[side][2] = AntRig::bindFoot(sign, 2);
  }
  rig.placeFeet(p, feet);
}

}  // namespace

std::vector<AnimationDef> antAnimations(const SkeletonDef& skeleton) {
  const AntRig rig(skeleton);
  std::vector<AnimationDef> list;
  list.push_back(
      {"stand", kStandPeriod, true, 32, {}, [rig](float t, Pose& p) { stand(rig, t, p); }});
  list.push_back({"walk", kWalkPeriod, true, 40, {}, [rig](float t, Pose& p) { walk(rig, t, p); }});
  list.push_back(
      {"shoot", kShootPeriod, true, 30, {}, [rig](float t, Pose& p) { shoot(rig, t, p); }});
  return list;
}

}  // namespace model
