// Checks a loaded character model against what the game expects of it; each failed
// check is printed and counted.
#pragma once

#include "loaded_model.h"

namespace model {

struct CheckResult {
  int passed = 0, failed = 0;
  void expect(bool ok, const std::string& what);
};

// Size, ground contact, loop seams and skin weights of any model.
void checkModel(LoadedModel& model, CheckResult& result);

// Facing and the meaning of the animations, for the biped rig (hand_r, foot_r, ...).
void checkBiped(LoadedModel& model, CheckResult& result);

}  // namespace model
