#include "engine/cal3d/cal3d_reach.h"

#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Samples a second of each animation, beside its keyframes.
constexpr float kSamplesPerSecond = 60.0f;
// Bone poses and track reads for a whole model at most, and samples an
// animation gets at least: a damaged or absurd file (huge skeleton, long
// animations, countless keyframes) must not stall loading.
constexpr double kBonePoseBudget = 4e6;
constexpr size_t kFewestSamples = 16;
// The reach of a model whose poses overflow (absurd translations): as good
// as everywhere, and still finite for the transforms boxes go through.
constexpr float kUnbounded = 1e30f;

// When to look at `animation`: steadily over its length and at every
// keyframe, thinned out evenly to `most`.
void SampleTimes(CalCoreAnimation* animation, size_t most, std::vector<float>& times) {
  times.clear();
  const float length = animation->getDuration();
  const double wanted = std::ceil(static_cast<double>(length) * kSamplesPerSecond);
  const size_t steps = static_cast<size_t>(std::min(wanted, static_cast<double>(most)));
  for (size_t i = 0; i <= steps; ++i)
    times.push_back(steps > 0 ? length * static_cast<float>(i) / static_cast<float>(steps) : 0.0f);
  for (CalCoreTrack* track : animation->getListCoreTrack()) {
    const int keys = track->getCoreKeyframeCount();
    for (int k = 0; k < keys && times.size() < 2 * most; ++k)
      times.push_back(track->getCoreKeyframe(k)->getTime());
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  if (times.size() <= most) return;
  const double stride = static_cast<double>(times.size()) / static_cast<double>(most);
  for (size_t i = 0; i < most; ++i) times[i] = times[static_cast<size_t>(i * stride)];
  times.resize(most);
}

}  // namespace

namespace kelvox::cal3d {

// Poses `skeleton` as `animation` alone has it at `time`.
void PoseAlone(CalSkeleton* skeleton, CalCoreAnimation* animation, float time) {
  skeleton->clearState();
  for (CalCoreTrack* track : animation->getListCoreTrack()) {
    CalBone* bone = skeleton->getBone(track->getCoreBoneId());
    CalVector translation;
    CalQuaternion rotation;
    if (bone && track->getState(time, translation, rotation))
      bone->blendState(1.0f, translation, rotation);
  }
  skeleton->lockState();
  skeleton->calculateState();
}

}  // namespace kelvox::cal3d

csBox3 csCal3DReach(const csCal3DModel& model, const csCal3DBindPose& bind) {
  CalModel scratch(model.core.get());
  CalSkeleton* skeleton = scratch.getSkeleton();
  std::vector<float> palette = bind.IdentityPalette();
  csBox3 reach = bind.Bounds(palette.data());
  const int animations = model.core->getCoreAnimationCount();
  const double bones = static_cast<double>(skeleton->getVectorBone().size());
  const double budget = kBonePoseBudget / std::max(animations, 1);
  std::vector<float> times;
  for (int id = 0; id < animations; ++id) {
    CalCoreAnimation* animation = model.core->getCoreAnimation(id);
    if (!animation) continue;
    // A sample poses every bone and reads every track.
    const double work = 1.0 + bones + static_cast<double>(animation->getListCoreTrack().size());
    SampleTimes(animation, std::max(kFewestSamples, static_cast<size_t>(budget / work)), times);
    for (float time : times) {
      kelvox::cal3d::PoseAlone(skeleton, animation, time);
      bind.FillPalette(skeleton, palette.data());
      if (!std::all_of(palette.begin(), palette.end(), [](float v) { return std::isfinite(v); }))
        return csBox3(-kUnbounded, -kUnbounded, -kUnbounded, kUnbounded, kUnbounded, kUnbounded);
      csBox3 box = bind.Bounds(palette.data());
      if (box.Empty()) continue;
      reach.AddBoundingVertex(box.Min());
      reach.AddBoundingVertex(box.Max());
    }
  }
  return reach;
}
