// The walk's stride comes from each model: the ground speed at which the
// walk plays at its own rate is the speed its planted feet slide back at,
// found when the model loads; a model without planted feet covers, for its
// height, what Kelvox covers for his. The walk's play rate for a ground
// speed is that speed over the stride, so a model twice the size plays its
// walk half as fast.
#include "engine/cal3d/cal3d_stride.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cal3d_env.h"
#include "cal3d_tiny_model.h"
#include "engine/cal3d/cal3d_animator.h"
#include "engine/cal3d/cal3d_bind_pose.h"

namespace {

// Ground speeds the walk is played for, all past the speed it takes over
// completely at.
constexpr float kGroundSpeeds[] = {1.0f, 1.5f, 3.0f};

struct StrideCase {
  const char* name;
  const char* cfg;  // a path in the VFS; the tiny model is at /tiny
  // The stride speed its maker authored (data/README.model.md), or for a
  // model without planted feet: 0, Kelvox's stride for its height.
  float authored;
};

class Cal3DStrideTest : public ::testing::TestWithParam<StrideCase> {
 protected:
  Cal3DStrideTest() { EXPECT_TRUE(env.vfs->Mount("/tiny", tiny.Dir().c_str())); }

  // The model of `cfg`, loaded as the sprite factory loads it.
  bool Load(const char* cfg, csCal3DModel& model) {
    std::string error;
    std::vector<std::string> warnings;
    return csLoadCal3DModel(env.reg, cfg, model, error, warnings);
  }
  static int Walk(const csCal3DModel& model) {
    for (size_t id = 0; id < model.animationNames.size(); ++id)
      if (model.animationNames[id] == csCal3DAnimator::kWalkName) return static_cast<int>(id);
    return -1;
  }
  static csBox3 BindBox(const csCal3DModel& model) {
    csCal3DBindPose bind(model);
    std::vector<float> palette = bind.IdentityPalette();
    return bind.Bounds(palette.data());
  }
  static float Stride(const csCal3DModel& model) {
    return kelvox::cal3d::WalkStrideSpeed(model, Walk(model), BindBox(model));
  }
  // The mixer's play rate for `groundSpeed`, by an animator of `model`.
  static float Rate(const csCal3DModel& model, float groundSpeed) {
    CalModel instance(model.core.get());
    csCal3DAnimator animator(&instance, model.animationNames, Stride(model));
    animator.SetGroundSpeed(groundSpeed);
    return instance.getMixer()->getTimeFactor();
  }

  Cal3DEnv env;
  TinyCal3DModel tiny{false};
};

TEST_P(Cal3DStrideTest, TheWalkPlaysAtTheModelsOwnStride) {
  csCal3DModel model;
  ASSERT_TRUE(Load(GetParam().cfg, model));
  float authored = GetParam().authored;
  if (authored == 0) {
    csCal3DModel kelvox;
    ASSERT_TRUE(Load("/this/model/kelvox.cfg", kelvox));
    const float duration = model.core->getCoreAnimation(Walk(model))->getDuration();
    const float kelvoxDuration = kelvox.core->getCoreAnimation(Walk(kelvox))->getDuration();
    authored = Stride(kelvox) * kelvoxDuration / BindBox(kelvox).GetSize().y *
               BindBox(model).GetSize().y / duration;
  }
  EXPECT_NEAR(Stride(model), authored, 0.02f * authored);
  for (float speed : kGroundSpeeds)
    EXPECT_NEAR(Rate(model, speed), speed / authored, 0.02f * speed / authored) << speed;
}

TEST_P(Cal3DStrideTest, TwiceTheSizePlaysTheWalkHalfAsFast) {
  csCal3DModel model, twice;
  ASSERT_TRUE(Load(GetParam().cfg, model));
  ASSERT_TRUE(Load(GetParam().cfg, twice));
  twice.core->scale(2.0f);  // what a .cfg's scale does
  EXPECT_NEAR(Stride(twice), 2 * Stride(model), 0.01f * Stride(model));
  for (float speed : kGroundSpeeds)
    EXPECT_NEAR(Rate(twice, speed) * 2, Rate(model, speed), 0.01f * Rate(model, speed)) << speed;
}

INSTANTIATE_TEST_SUITE_P(Models, Cal3DStrideTest,
                         ::testing::Values(StrideCase{"kelvox", "/this/model/kelvox.cfg", 0.586f},
                                           StrideCase{"ant", "/this/model/ant.cfg", 0.586f},
                                           StrideCase{"tiny", "/tiny/tiny.cfg", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
