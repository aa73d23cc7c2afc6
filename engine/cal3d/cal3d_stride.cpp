#include "engine/cal3d/cal3d_stride.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/cal3d/cal3d_reach.h"

namespace kelvox::cal3d {
namespace {

// Poses of the walk looked at over one cycle.
constexpr int kSamples = 96;
// A foot this close to the lowest any foot comes, as a share of the
// model's height, stands on the floor.
constexpr float kPlantedHeight = 0.02f;
// Slower than this, as a share of the model's height a second, a foot is
// not carried back: the walk has no planted feet.
constexpr float kLeastFootSpeed = 0.05f;

// The skeleton's end bones: the feet are among them.
std::vector<int> EndBones(CalCoreSkeleton* skeleton) {
  std::vector<int> ends;
  std::vector<CalCoreBone*>& bones = skeleton->getVectorCoreBone();
  for (size_t id = 0; id < bones.size(); ++id)
    if (bones[id] && bones[id]->getListChildId().empty()) ends.push_back(static_cast<int>(id));
  return ends;
}

// The speed planted feet slide back at (+Z: the model faces -Z) over the
// samples `at` (positions of `ends` by sample, one cycle apart from the
// first); 0 when no foot is ever planted and carried back.
float PlantedFootSpeed(const std::vector<std::vector<CalVector>>& at, float step, float height) {
  float floor = INFINITY;
  for (const std::vector<CalVector>& pose : at)
    for (const CalVector& end : pose) floor = std::min(floor, end.y);
  const float planted = floor + kPlantedHeight * height;
  std::vector<float> speeds;
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    // The lowest end bone, where it stays down until the next sample.
    size_t foot = 0;
    for (size_t e = 1; e < at[i].size(); ++e)
      if (at[i][e].y < at[i][foot].y) foot = e;
    if (at[i][foot].y > planted || at[i + 1][foot].y > planted) continue;
    speeds.push_back((at[i + 1][foot].z - at[i][foot].z) / step);
  }
  if (speeds.empty()) return 0;
  std::nth_element(speeds.begin(), speeds.begin() + speeds.size() / 2, speeds.end());
  const float speed = speeds[speeds.size() / 2];
  return speed >= kLeastFootSpeed * height ? speed : 0;
}

}  // namespace

float WalkStrideSpeed(const csCal3DModel& model, int walk, const csBox3& bindBox) {
  CalCoreModel* core = model.core.get();
  CalCoreAnimation* animation =
      walk >= 0 && walk < core->getCoreAnimationCount() ? core->getCoreAnimation(walk) : nullptr;
  const float duration = animation ? animation->getDuration() : 0;
  if (!(duration > 0) || !std::isfinite(duration)) return 0;
  const float height = bindBox.Empty() ? 0 : bindBox.Max().y - bindBox.Min().y;
  CalModel scratch(core);
  CalSkeleton* skeleton = scratch.getSkeleton();
  const std::vector<int> ends = EndBones(core->getCoreSkeleton());
  std::vector<std::vector<CalVector>> at(kSamples + 1, std::vector<CalVector>(ends.size()));
  const float step = duration / kSamples;
  for (int i = 0; i <= kSamples && !ends.empty(); ++i) {
    PoseAlone(skeleton, animation, static_cast<float>(i) * step);
    for (size_t e = 0; e < ends.size(); ++e)
      at[i][e] = skeleton->getBone(ends[e])->getTranslationAbsolute();
  }
  const float speed = ends.empty() ? 0 : PlantedFootSpeed(at, step, height);
  if (speed > 0 && std::isfinite(speed)) return speed;
  return kStridePerHeight * height / duration;
}

}  // namespace kelvox::cal3d
