/*
 * Shares a Cal3D mixer between a chosen cycle, a walk that grows with ground speed, and one-shot
 * actions. SetCycle and SetGroundSpeed store what is wanted, BlendCycles divides the weight
 * between cycle and walk, and Blend tells the mixer when a weight has changed enough. Advance
 * moves the mixer's time and Pose then brings the skeleton up to date with it.
 */
#include "engine/cal3d/cal3d_animator.h"

#include <cal3d/animation_action.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Walk rates beyond these look broken rather than fast or slow.
constexpr float kMinWalkRate = 0.25f;
constexpr float kMaxWalkRate = 8.0f;
// Weight changes smaller than this are not worth a new blend.
constexpr float kWeightStep = 0.02f;

// Negative, infinite and NaN values all become 0, so none of them reaches the mixer.
float Sanitised(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }

}  // namespace

// The model is held by pointer and the names by reference, so both must outlive the animator.
csCal3DAnimator::csCal3DAnimator(CalModel* model, const std::vector<std::string>& names,
                                 float strideSpeed)
    : model(model), mixer(model->getMixer()), names(names), strideSpeed(strideSpeed) {
  walk = Find(kWalkName);
}

int csCal3DAnimator::Find(const char* name) const {
  if (!name) return -1;
  for (size_t id = 0; id < names.size(); ++id)
    if (names[id] == name) return static_cast<int>(id);
  return -1;
}

bool csCal3DAnimator::SetCycle(const char* name, float weight) {
  int id = Find(name);
  if (id < 0) return false;
  weight = Sanitised(weight);
  // A walk that was the cycle is not cleared here, because BlendCycles gives it its new share.
  if (cycle >= 0 && cycle != id && cycle != walk) {
    mixer->clearCycle(cycle, kCycleFade);
    appliedCycle = 0;
  }
  if (cycle != id) appliedCycle = CycleWeight(id);
  cycle = weight > 0 ? id : -1;
  cycleWeight = weight;
  if (cycle < 0) mixer->clearCycle(id, kCycleFade);
  BlendCycles(kCycleFade);
  return true;
}

bool csCal3DAnimator::SetAction(const char* name, float delayIn, float delayOut) {
  int id = Find(name);
  if (id < 0) return false;
  mixer->removeAction(id);
  return mixer->executeAction(id, Sanitised(delayIn), Sanitised(delayOut), 1.0f, false);
}

void csCal3DAnimator::SetGroundSpeed(float speed) {
  groundSpeed = Sanitised(speed);
  if (walk < 0) return;
  walkShare = std::min(groundSpeed / kWalkFullSpeed, 1.0f);
  float rate = strideSpeed > 0 ? groundSpeed / strideSpeed : 1.0f;
  // The time factor acts on the whole mixer, so the walk's rate counts only by its share. At speed
  // 0.5 with a stride speed of 2, the share is 0.5 and the ratio 0.25, giving 1 + 0.5 * (0.25 - 1)
  // = 0.625.
  rate = std::clamp(1.0f + walkShare * (rate - 1.0f), kMinWalkRate, kMaxWalkRate);
  mixer->setTimeFactor(rate);
  BlendCycles(kWalkFade);
}

void csCal3DAnimator::BlendCycles(float delay) {
  if (cycle >= 0 && cycle == walk) {
    Blend(walk, cycleWeight, appliedWalk, delay);
    return;
  }
  // With cycle weight 0.8 and walk share 0.25 the cycle gets 0.6 and the walk 0.2, still 0.8
  // together.
  if (cycle >= 0) Blend(cycle, cycleWeight * (1.0f - walkShare), appliedCycle, delay);
  if (walk >= 0) Blend(walk, walkShare * (cycle >= 0 ? cycleWeight : 1.0f), appliedWalk, delay);
}

void csCal3DAnimator::Blend(int id, float target, float& applied, float delay) {
  // Reaching or leaving zero counts however small the step, so 0.01 to 0 still clears the cycle.
  // Skipped steps leave `applied` alone and so add up until they pass the threshold.
  bool change = std::fabs(target - applied) >= kWeightStep || (target == 0) != (applied == 0);
  if (!change) return;
  if (target > 0)
    mixer->blendCycle(id, target, delay);
  else
    mixer->clearCycle(id, delay);
  applied = target;
}

void csCal3DAnimator::Advance(float seconds) {
  if (seconds > 0 && std::isfinite(seconds)) mixer->updateAnimation(seconds);
}

void csCal3DAnimator::Pose() { mixer->updateSkeleton(); }

// The returned list is a member that the next call refills.
const std::vector<int>& csCal3DAnimator::Active() {
  active.clear();
  if (cycle >= 0) active.push_back(cycle);
  if (walk >= 0 && walk != cycle && walkShare > 0) active.push_back(walk);
  CalCoreModel* core = model->getCoreModel();
  for (CalAnimationAction* action : mixer->getAnimationActionList()) {
    for (size_t id = 0; id < names.size(); ++id) {
      // A playing action carries no id here, so it is found by comparing core animations.
      if (core->getCoreAnimation(static_cast<int>(id)) == action->getCoreAnimation()) {
        active.push_back(static_cast<int>(id));
        break;
      }
    }
  }
  return active;
}

float csCal3DAnimator::CycleWeight(int id) const {
  std::vector<CalAnimation*>& all = mixer->getAnimationVector();
  if (id < 0 || static_cast<size_t>(id) >= all.size() || !all[id]) return 0;
  if (all[id]->getType() != CalAnimation::TYPE_CYCLE) return 0;
  return all[id]->getWeight();
}
