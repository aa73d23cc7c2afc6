// Bone weights of a body part: rigid to one bone, optionally blended towards
// neighbouring bones across joints so that elbows and knees bend smoothly.
#pragma once

#include <vector>

#include "mesh_data.h"
#include "vec_math.h"

namespace model {

struct JointBlend {
  int otherBone;
  Vec3 joint;        // joint centre in the bind pose
  Vec3 towardOther;  // direction from the joint into the other bone's part
  float halfWidth;   // blend zone reaches this far either side of the joint
};

struct Skin {
  int bone = 0;
  std::vector<JointBlend> blends;

  static Skin rigid(int bone) { return Skin{bone, {}}; }
};

// Weights for a bind-pose position; they sum to one, heaviest first.
std::vector<Influence> skinWeights(const Skin& skin, Vec3 position);

}  // namespace model
