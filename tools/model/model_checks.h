// Checks a loaded character model against what the game expects of it; each failed
// check is printed and counted.
#pragma once

#include <string>
#include <vector>

#include "loaded_model.h"

namespace model {

struct CheckResult {
  int passed = 0, failed = 0;
  void expect(bool ok, const std::string& what);
};

// A close look at part of a model in the preview.
struct CloseUp {
  Vec3 centre;
  float frameHeight;  // units shown from the picture's top to its bottom
};

// What kind of body a model has, told by its bones: its size, its animations and how
// the preview frames it follow from that.
struct BodyPlan {
  std::string name;
  float height = 0;                                     // bind pose, floor to top
  float length = 0;                                     // bind pose, front to back (0: not checked)
  float reach = 0;                                      // no animation lifts any part higher
  std::vector<std::string> actions;                     // played once over "stand"; the rest loop
  void (*check)(LoadedModel&, CheckResult&) = nullptr;  // what its animations must show
  float frameHeight = 0, centreY = 0;                   // preview framing
  std::vector<CloseUp> closeUps;

  bool isAction(const std::string& animation) const;
};

// Throws std::runtime_error when the skeleton matches no known plan.
const BodyPlan& bodyPlanOf(LoadedModel& model);

// Size, ground contact, loop seams and skin weights, then the plan's own checks.
void checkModel(LoadedModel& model, const BodyPlan& plan, CheckResult& result);

// Facing and the meaning of the animations, for the biped rig (hand_r, foot_r, ...).
void checkBiped(LoadedModel& model, CheckResult& result);

// Facing, six feet on the floor, the tripod walk at the game's stride speed and the
// reared-up spit, for the ant's rig (thorax, gaster, foot_r1, ...).
void checkAnt(LoadedModel& model, CheckResult& result);

}  // namespace model
