// Joint positions of the ant's bind pose (model space, facing -Z, right side at +X,
// feet on y = 0). Shared by the skeleton, the body and the animations.
#pragma once

#include <string>

#include "vec_math.h"

namespace model::ant {

// The model is built about a unit long and shown half as large again: a
// giant ant whose back reaches the projectile's path at the character's
// chest height.
constexpr float kAntScale = 1.5f;

constexpr Vec3 kThorax{0, 0.27f, -0.10f};
constexpr Vec3 kHead{0, 0.295f, -0.24f};    // the neck, behind the head capsule
constexpr Vec3 kPetiole{0, 0.26f, 0.03f};   // the waist
constexpr Vec3 kGaster{0, 0.275f, 0.085f};  // front of the abdomen

// Right side; the left side mirrors these across x = 0.
constexpr Vec3 kMandible{0.042f, 0.25f, -0.405f};
constexpr Vec3 kAntenna{0.034f, 0.36f, -0.385f};
constexpr Vec3 kAntennaElbow{0.095f, 0.47f, -0.4f};
constexpr Vec3 kAntennaTip{0.15f, 0.44f, -0.53f};

// A leg: the hip on the thorax's underside, the knee high above the body's sides, the
// tibia down to its end (where the short tarsus starts) and the tarsus' tip on the floor.
struct LegJoints {
  Vec3 hip, knee, ankle, foot;
};
constexpr int kLegPairs = 3;  // front, middle, hind
constexpr LegJoints kLegs[kLegPairs] = {
    {{0.045f, 0.215f, -0.17f}, {0.19f, 0.335f, -0.29f}, {0.29f, 0.07f, -0.41f}, {0.32f, 0, -0.45f}},
    {{0.055f, 0.215f, -0.105f}, {0.23f, 0.345f, -0.11f}, {0.37f, 0.07f, -0.1f}, {0.41f, 0, -0.1f}},
    {{0.05f, 0.215f, -0.045f}, {0.21f, 0.345f, 0.07f}, {0.33f, 0.07f, 0.27f}, {0.36f, 0, 0.31f}}};

// +1 for the right side, -1 for the left.
inline Vec3 side(Vec3 rightSide, float sign) {
  return {rightSide.x * sign, rightSide.y, rightSide.z};
}
inline std::string sideSuffix(float sign) { return sign > 0 ? "_r" : "_l"; }

// Bone names of leg `pair` (0 front, 1 middle, 2 hind): "femur_r1" and so on.
inline std::string legBone(const char* part, float sign, int pair) {
  return part + sideSuffix(sign) + std::to_string(pair + 1);
}

}  // namespace model::ant
