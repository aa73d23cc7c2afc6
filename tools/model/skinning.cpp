/*
 * Works out how strongly each bone pulls on one point: each nearby joint claims a share for its
 * other bone, and the skin's own bone gets what is left.
 */
#include "skinning.h"

#include <algorithm>

namespace model {

namespace {
constexpr float kMinWeight = 0.01f;  // lighter influences are dropped
}

std::vector<Influence> skinWeights(const Skin& skin, Vec3 position) {
  std::vector<Influence> result{{skin.bone, 1.0f}};
  float others = 0;
  for (const JointBlend& blend : skin.blends) {
    // Half and half on the joint itself, fading out over halfWidth either side.
    const float along = dot(position - blend.joint, normalize(blend.towardOther));
    const float w = smoothstep(-blend.halfWidth, blend.halfWidth, along);
    if (w < kMinWeight) continue;
    result.push_back({blend.otherBone, w});
    others += w;
  }
  // Two blends of 0.75 add up to 1.5, so each becomes 0.5 and the own bone is left with 0, which
  // the erase below removes.
  if (others > 1) {
    for (size_t i = 1; i < result.size(); ++i) result[i].weight /= others;
    others = 1;
  }
  result[0].weight = 1 - others;
  result.erase(std::remove_if(result.begin(), result.end(),
                              [](const Influence& i) { return i.weight < kMinWeight; }),
               result.end());
  // Dropping light influences leaves the sum slightly short of one, so it is scaled back.
  float total = 0;
  for (const Influence& i : result) total += i.weight;
  for (Influence& i : result) i.weight /= total;
  std::stable_sort(result.begin(), result.end(),
                   [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
  return result;
}

}  // namespace model
