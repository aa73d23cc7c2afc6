// What the ant's bind pose and animations must show, read back through Cal3D.
#include <cmath>
#include <cstdio>

#include "ant_rig.h"
#include "model_checks.h"

namespace model {

namespace {
// The ground speed the walk is authored for (ant_motion.cpp): planted feet must slide
// back at it once the .cfg's scale has sized the model, steadily, since the game
// measures it from them (engine/cal3d/cal3d_stride.h); these checks read the model's
// own units.
constexpr float kStrideSpeed = 0.586f / ant::kAntScale;
constexpr float kStrideTolerance = 0.01f / ant::kAntScale;
constexpr float kPlanted = 0.005f;  // a foot this close to the floor is on it
constexpr float kLifted = 0.04f;
constexpr float kGasterLength = 0.43f;  // waist joint to the acid tip

std::string foot(float sign, int pair) { return ant::legBone("foot", sign, pair); }
}  // namespace

void checkAnt(LoadedModel& lm, CheckResult& r) {
  char buf[256];
  auto bind = lm.pose(-1, 0);
  const float headZ = lm.bonePosition(*bind, "head").z,
              thoraxZ = lm.bonePosition(*bind, "thorax").z,
              gasterZ = lm.bonePosition(*bind, "gaster").z,
              jawsZ = lm.bonePosition(*bind, "mandible_r").z;
  std::snprintf(buf, sizeof buf, "faces -Z: jaws %.3f, head %.3f, thorax %.3f, abdomen %.3f", jawsZ,
                headZ, thoraxZ, gasterZ);
  r.expect(jawsZ < headZ && headZ < thoraxZ && thoraxZ < gasterZ, buf);

  float highestFoot = 0;
  for (float sign : {1.0f, -1.0f}) {
    for (int pair = 0; pair < ant::kLegPairs; ++pair) {
      highestFoot = std::fmax(highestFoot, std::fabs(lm.bonePosition(*bind, foot(sign, pair)).y));
    }
  }
  std::snprintf(buf, sizeof buf, "all six feet on the floor in the bind pose (worst %.4f)",
                highestFoot);
  r.expect(highestFoot < kPlanted, buf);

  const int walk = lm.animationId("walk");
  {
    // The first tripod carries the body for the first part of the cycle: its feet slide
    // back at one steady speed, on the floor.
    const float times[] = {0.1f, 0.25f, 0.4f};
    Vec3 at[3];
    for (int i = 0; i < 3; ++i) at[i] = lm.bonePosition(*lm.pose(walk, times[i]), foot(1, 0));
    const float step1 = at[1].z - at[0].z, step2 = at[2].z - at[1].z;
    const float speed = step2 / (times[2] - times[1]);
    std::snprintf(buf, sizeof buf,
                  "walk: planted front foot slides back at %.3f units/s (steps %.4f, %.4f), "
                  "height %.4f/%.4f",
                  speed, step1, step2, at[1].y, at[2].y);
    r.expect(std::fabs(speed - kStrideSpeed) < kStrideTolerance &&
                 std::fabs(step1 - step2) < 0.003f && std::fabs(at[1].y) < kPlanted &&
                 std::fabs(at[2].y) < kPlanted,
             buf);
  }
  for (float t : {0.25f, 0.75f}) {
    // Tripods: right front, left middle and right hind together, the others swinging.
    auto m = lm.pose(walk, t);
    float down = 0, up = 1e9f;
    for (float sign : {1.0f, -1.0f}) {
      for (int pair = 0; pair < ant::kLegPairs; ++pair) {
        const bool first = (sign > 0) == (pair != 1);
        const float y = lm.bonePosition(*m, foot(sign, pair)).y;
        if (first == (t < 0.5f))
          down = std::fmax(down, std::fabs(y));
        else
          up = std::fmin(up, y);
      }
    }
    std::snprintf(buf, sizeof buf,
                  "walk at %.2f s: one tripod down (highest %.4f), the other up (lowest %.3f)", t,
                  down, up);
    r.expect(down < kPlanted && up > kLifted, buf);
  }

  {
    auto m = lm.pose(lm.animationId("shoot"), 0.4f);
    const float rise = lm.bonePosition(*m, "head").y - lm.bonePosition(*bind, "head").y;
    float frontUp = 1e9f, restDown = 0;
    for (float sign : {1.0f, -1.0f}) {
      frontUp = std::fmin(frontUp, lm.bonePosition(*m, foot(sign, 0)).y);
      for (int pair : {1, 2}) {
        restDown = std::fmax(restDown, std::fabs(lm.bonePosition(*m, foot(sign, pair)).y));
      }
    }
    const Vec3 waist = lm.bonePosition(*m, "gaster");
    const Vec3 tip = waist + rotate(lm.boneTurn(*m, "gaster"), {0, 0, kGasterLength});
    std::snprintf(buf, sizeof buf,
                  "shoot at 0.4 s: head %.3f up, front feet %.3f up, others down (%.4f), "
                  "abdomen tip %.3f ahead of the waist at height %.3f",
                  rise, frontUp, restDown, waist.z - tip.z, tip.y);
    r.expect(
        rise > 0.1f && frontUp > 0.12f && restDown < kPlanted && tip.z < waist.z && tip.y > 0.05f,
        buf);
  }
}

}  // namespace model
