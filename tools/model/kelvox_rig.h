// Joint positions of Kelvox's bind pose (model space, metres-ish units, facing -Z,
// right hand side at +X). Shared by the skeleton and the body so parts sit on joints.
#pragma once

#include "vec_math.h"

namespace model::kelvox {

constexpr Vec3 kHips{0, 0.56f, 0};
constexpr Vec3 kSpine{0, 0.65f, 0};
constexpr Vec3 kChest{0, 0.77f, 0};
constexpr Vec3 kNeck{0, 0.915f, 0.005f};
constexpr Vec3 kHead{0, 0.965f, 0.005f};

// Right side; the left side mirrors these across x = 0.
constexpr Vec3 kShoulder{0.175f, 0.875f, 0.01f};
constexpr Vec3 kElbow{0.215f, 0.695f, 0.02f};
constexpr Vec3 kWrist{0.24f, 0.525f, 0.0f};
constexpr Vec3 kHip{0.085f, 0.53f, 0};
constexpr Vec3 kKnee{0.09f, 0.30f, -0.005f};
constexpr Vec3 kAnkle{0.095f, 0.075f, 0.01f};

// +1 for the right side, -1 for the left.
inline Vec3 side(Vec3 rightSide, float sign) {
  return {rightSide.x * sign, rightSide.y, rightSide.z};
}
inline const char* sideSuffix(float sign) { return sign > 0 ? "_r" : "_l"; }

}  // namespace model::kelvox
