// Kelvox's animations. Angles are degrees about the model's axes: a positive X turn
// swings a hanging limb forwards (towards -Z) and tips an upright one backwards; a
// positive Z turn swings a hanging right arm outwards (the left arm mirrors with -Z).
#include <algorithm>
#include <cmath>

#include "kelvox.h"
#include "kelvox_rig.h"
#include "motion_kit.h"

namespace model {

using namespace kelvox;
using motion::KeyCurve;

namespace {

// Idle.
constexpr float kStandPeriod = 2.0f;
constexpr float kBreathBob = 0.004f;
constexpr float kArmsIn = -3.0f;  // idle arms hang a little closer than the bind pose
constexpr float kIdleElbow = 9.0f;
constexpr float kIdleWrist = 4.0f;

// Walk: one cycle is a step of each foot. A planted foot slides back 2 * kStride while
// it carries the body, so the walk matches a ground speed of
// 2 * kStride / (kStanceShare * kWalkPeriod), about 0.59 units per second.
constexpr float kWalkPeriod = 1.0f;
constexpr float kStride = 0.17f;       // ankle's reach in front of and behind the hip
constexpr float kStanceShare = 0.58f;  // part of the cycle a foot is on the ground
constexpr float kFootLift = 0.07f;
constexpr float kWalkCrouch = 0.026f;  // hips lowered so the legs reach the stride
constexpr float kWalkBob = 0.012f;
constexpr float kArmSwing = 24.0f;

// Ankle rise per sine of toe-down pitch when the foot rolls over its toes.
constexpr float kToeRoll = 0.17f;

// Actions.
constexpr float kShootDuration = 0.6f;
constexpr float kJumpDuration = 0.8f;

motion::LegRig legRig(float sign) {
  const std::string sx = sideSuffix(sign);
  return {"upperleg" + sx,  "lowerleg" + sx,   "foot" + sx,       kHips,
          side(kHip, sign), side(kKnee, sign), side(kAnkle, sign)};
}

// Ankle where it stands in the bind pose, moved by `lift` and `forward` (towards -Z).
Vec3 ankleAt(float sign, float lift, float forward) {
  return side(kAnkle, sign) + Vec3{0, lift, -forward};
}

// The idle stance of the upper body, which every action starts and ends in;
// `breath` in [-1, 1] lifts the chest and arms (0 is the plain stance), `sway` turns
// the head.
void idleUpperBody(Pose& p, float breath, float sway) {
  p.rotate("spine", -1.0f + 0.6f * breath, 0, 0);
  p.rotate("chest", 1.2f * breath, 0, 0);
  p.rotate("neck", -0.8f * breath, 0, 0);
  p.rotate("head", 1.0f - 0.6f * breath, 2.5f * sway, 0);
  for (float sign : {1.0f, -1.0f}) {
    const std::string sx = sideSuffix(sign);
    p.rotate("upperarm" + sx, 0, 0, (kArmsIn - 1.2f * breath) * sign);
    p.rotate("lowerarm" + sx, kIdleElbow + 2 * breath, 0, 0);
    p.rotate("hand" + sx, kIdleWrist, 0, -kIdleWrist * sign);
  }
}

// ---- stand ----
void stand(float t, Pose& p) {
  const float phase = 2 * kPi * t / kStandPeriod;
  // Settles a few millimetres on each breath out; the knees give to keep feet planted.
  const Vec3 bob{0, -kBreathBob * (1 - std::cos(phase)) * 0.5f, 0};
  p.translate("hips", bob);
  idleUpperBody(p, std::sin(phase), std::sin(phase));
  for (float sign : {1.0f, -1.0f}) {
    motion::solveLeg(p, legRig(sign), bob, 0, ankleAt(sign, 0, 0), 0);
  }
}

// ---- walk ----
struct FootTrack {
  float lift, forward, pitch;
};

// Where a foot is at phase u of its own cycle; u = 0 is the heel strike in front.
FootTrack footAt(float u) {
  if (u < kStanceShare) {
    const float w = u / kStanceShare;  // planted, sliding back under the body
    const float heelStrike = 1 - smoothstep(0.0f, 0.15f, w);
    const float toeOff = smoothstep(0.7f, 1.0f, w);
    const float pitch = 12 * heelStrike - 28 * toeOff;
    // Rolling over heel, then toes, lifts the ankle a little.
    const float lift = 0.065f * std::sin(degrees(std::max(pitch, 0.0f))) +
                       kToeRoll * std::sin(degrees(std::max(-pitch, 0.0f)));
    return {lift, kStride * (1 - 2 * w), pitch};
  }
  const float w = (u - kStanceShare) / (1 - kStanceShare);  // swinging forwards
  const float ease = smoothstep(0.0f, 1.0f, w);
  const float pitch = -28 * (1 - smoothstep(0.0f, 0.4f, w)) + 12 * smoothstep(0.6f, 1.0f, w);
  const float lift = kFootLift * std::sin(kPi * w) +
                     kToeRoll * std::sin(degrees(std::max(-pitch, 0.0f))) * (1 - w);
  return {lift, -kStride + 2 * kStride * ease, pitch};
}

void walk(float t, Pose& p) {
  const float u = motion::cyclePhase(t, kWalkPeriod);
  const float stepPhase = 4 * kPi * u;  // two steps per cycle
  const Vec3 hips{0.008f * std::sin(2 * kPi * u), -kWalkCrouch - kWalkBob * std::cos(stepPhase), 0};
  p.translate("hips", hips);
  p.rotate("spine", -4 + 1.5f * std::cos(stepPhase), -3 * std::cos(2 * kPi * u), 0);
  p.rotate("chest", 0, -6 * std::cos(2 * kPi * u), 0);
  p.rotate("head", 2 - 1.5f * std::cos(stepPhase), 9 * std::cos(2 * kPi * u), 0);

  for (float sign : {1.0f, -1.0f}) {
    const std::string sx = sideSuffix(sign);
    // The right foot strikes at u = 0, the left half a cycle later.
    const FootTrack foot = footAt(motion::cyclePhase(u, 1, sign > 0 ? 0.0f : 0.5f));
    motion::solveLeg(p, legRig(sign), hips, 0, ankleAt(sign, foot.lift, foot.forward), foot.pitch);
    // Arms swing against the leg on their side.
    const float swing = -kArmSwing * sign * std::cos(2 * kPi * u);
    p.rotate("upperarm" + sx, swing, 0, (kArmsIn + 1) * sign);
    p.rotate("lowerarm" + sx, kIdleElbow + 5 + 10 * std::max(0.0f, swing / kArmSwing), 0, 0);
    p.rotate("hand" + sx, kIdleWrist, 0, -kIdleWrist * sign);
  }
}

// ---- shoot ----
// Turns on top of the idle stance, scaled by how far the arms are raised.
void shoot(float t, Pose& p) {
  const KeyCurve raise{{0, 0}, {0.12f, 1}, {0.42f, 1}, {0.6f, 0}};
  const KeyCurve kick{{0.15f, 0}, {0.19f, 1}, {0.34f, 0}};
  const float r = raise(t), k = kick(t);
  idleUpperBody(p, 0, 0);
  p.rotate("spine", -3 * r, 4 * r, 0);
  p.rotate("chest", -2 * r + 4 * k, 8 * r, 0);
  p.rotate("neck", 0, -5 * r, 0);
  p.rotate("head", 3 * r - 3 * k, -7 * r, 0);
  // Right arm levels the wrist blaster; the left hand steadies it from below.
  p.rotate("upperarm_r", 0, 0, -kArmsIn * r);
  p.rotate("upperarm_r", 84 * r + 9 * k, 14 * r, -8 * r);
  p.rotate("lowerarm_r", (6 - kIdleElbow) * r + 8 * k, 0, 0);
  p.rotate("hand_r", -10 * r, 0, kIdleWrist * r);
  p.rotate("upperarm_l", 0, 0, kArmsIn * r);
  p.rotate("upperarm_l", 62 * r + 4 * k, -34 * r, 4 * r);
  p.rotate("lowerarm_l", (42 - kIdleElbow) * r, -10 * r, 0);
  p.rotate("hand_l", 6 * r, 0, 0);
}

// ---- jump ----
void jump(float t, Pose& p) {
  // crouch -> leap -> tuck -> reach for the ground -> absorb the landing -> stand
  const KeyCurve hipsY{{0, 0},        {0.14f, -0.11f}, {0.26f, 0.03f}, {0.42f, 0.04f},
                       {0.56f, 0.0f}, {0.66f, -0.1f},  {0.8f, 0}};
  const KeyCurve hipsPitch{{0, 0},     {0.14f, 14}, {0.26f, -4}, {0.42f, 10},
                           {0.56f, 0}, {0.66f, 10}, {0.8f, 0}};
  const KeyCurve footLift{{0.12f, 0},     {0.2f, 0.0f},   {0.26f, 0.06f},
                          {0.42f, 0.24f}, {0.56f, 0.02f}, {0.6f, 0}};
  const KeyCurve footForward{{0.2f, 0}, {0.26f, 0.02f}, {0.42f, 0.08f}, {0.56f, 0.02f}, {0.6f, 0}};
  const KeyCurve footPitch{{0.14f, 0}, {0.24f, -40}, {0.42f, -10}, {0.56f, 6}, {0.62f, 0}};
  const KeyCurve armSwing{{0, 0},      {0.14f, -38}, {0.28f, 110}, {0.42f, 55},
                          {0.56f, 30}, {0.66f, 15},  {0.8f, 0}};
  const KeyCurve armOut{{0, 0}, {0.28f, 8}, {0.42f, 30}, {0.56f, 38}, {0.66f, 20}, {0.8f, 0}};
  const KeyCurve elbow{{0, 0}, {0.14f, -4}, {0.28f, 11}, {0.42f, 36}, {0.66f, 16}, {0.8f, 0}};
  const KeyCurve lean{{0, 0}, {0.14f, -10}, {0.26f, 4}, {0.42f, -8}, {0.66f, -10}, {0.8f, 0}};
  const KeyCurve look{{0, 0}, {0.14f, 10}, {0.26f, -8}, {0.42f, 4}, {0.66f, 8}, {0.8f, 0}};

  const Vec3 hips{0, hipsY(t), 0};
  // Upper body leans with the hips, so the turns below are relative to them.
  idleUpperBody(p, 0, 0);
  p.translate("hips", hips);
  p.rotate("hips", -hipsPitch(t), 0, 0);
  p.rotate("spine", lean(t), 0, 0);
  p.rotate("chest", lean(t) * 0.5f, 0, 0);
  p.rotate("head", look(t), 0, 0);
  for (float sign : {1.0f, -1.0f}) {
    const std::string sx = sideSuffix(sign);
    // Heels leave the floor before the toes: the ankle rises as the toes point down.
    const float pitch = footPitch(t);
    const float lift = std::max(footLift(t), kToeRoll * std::sin(degrees(std::max(-pitch, 0.0f))));
    motion::solveLeg(p, legRig(sign), hips, -hipsPitch(t), ankleAt(sign, lift, footForward(t)),
                     pitch);
    p.rotate("upperarm" + sx, armSwing(t), 0, armOut(t) * sign);
    p.rotate("lowerarm" + sx, elbow(t), 0, 0);
  }
}

}  // namespace

std::vector<AnimationDef> kelvoxAnimations() {
  std::vector<AnimationDef> list;
  list.push_back({"stand", kStandPeriod, true, 32, {}, stand});
  list.push_back({"walk", kWalkPeriod, true, 30, {}, walk});
  list.push_back({"shoot",
                  kShootDuration,
                  false,
                  18,
                  {"spine", "chest", "neck", "head", "upperarm_r", "lowerarm_r", "hand_r",
                   "upperarm_l", "lowerarm_l", "hand_l"},
                  shoot});
  list.push_back({"jump", kJumpDuration, false, 24, {}, jump});
  return list;
}

}  // namespace model
