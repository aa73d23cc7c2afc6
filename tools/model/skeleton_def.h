// A character's bone hierarchy, described by joint positions in the bind pose.
#pragma once

#include <string>
#include <vector>

#include "vec_math.h"

class CalCoreSkeleton;

namespace model {

struct BoneDef {
  std::string name;
  int parent = -1;  // index into the bone list, -1 for the root
  Vec3 joint;       // pivot in model space, bind pose
};

// Bones are listed parents first. Every bind rotation is the identity, so a bone's
// local frame has the model's axes and an animation rotation is the joint's own turn.
class SkeletonDef {
 public:
  int add(const std::string& name, const std::string& parent, Vec3 joint);
  int find(const std::string& name) const;  // throws when the name is unknown
  const std::vector<BoneDef>& bones() const { return bones_; }
  Vec3 localTranslation(int bone) const;  // joint relative to its parent's joint

  // Builds the Cal3D core skeleton (ownership passes to the caller's RefPtr).
  CalCoreSkeleton* toCal3d() const;

 private:
  std::vector<BoneDef> bones_;
};

}  // namespace model
