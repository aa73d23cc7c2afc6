/*
 * Keeps a flat list of bones in which parents are indices, and turns that list into a Cal3D core
 * skeleton. Adding a bone looks its parent up by name, so the parent has to be in the list first.
 * The export depends on the same order, because it links each bone to a parent it has already
 * created.
 */
#include "skeleton_def.h"

#include <cal3d/cal3d.h>

#include <stdexcept>

#include "cal3d_convert.h"

namespace model {

int SkeletonDef::add(const std::string& name, const std::string& parent, Vec3 joint) {
  BoneDef bone;
  bone.name = name;
  bone.parent = parent.empty() ? -1 : find(parent);
  bone.joint = joint;
  bones_.push_back(bone);
  return static_cast<int>(bones_.size()) - 1;
}

// A linear search in which the first match wins, so a second bone with the same name could never
// be found.
int SkeletonDef::find(const std::string& name) const {
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (bones_[i].name == name) return static_cast<int>(i);
  }
  throw std::runtime_error("unknown bone '" + name + "'");
}

Vec3 SkeletonDef::localTranslation(int bone) const {
  const BoneDef& b = bones_.at(bone);
  return b.parent < 0 ? b.joint : b.joint - bones_[b.parent].joint;
}

CalCoreSkeleton* SkeletonDef::toCal3d() const {
  auto* skeleton = new CalCoreSkeleton();
  for (size_t i = 0; i < bones_.size(); ++i) {
    const BoneDef& def = bones_[i];
    auto* bone = new CalCoreBone(def.name);
    bone->setParentId(def.parent);
    bone->setTranslation(toCal(localTranslation(static_cast<int>(i))));
    bone->setRotation(toCal(Quat{}));
    // Bone space maps a model-space vertex into the bone's frame: with identity bind
    // rotations that is just the joint moved to the origin.
    bone->setTranslationBoneSpace(toCal(-def.joint));
    bone->setRotationBoneSpace(toCal(Quat{}));
    bone->setCoreSkeleton(skeleton);
    const int id = skeleton->addCoreBone(bone);
    if (def.parent >= 0) skeleton->getCoreBone(def.parent)->addChildId(id);
    skeleton->mapCoreBoneName(id, def.name);
  }
  // Has to follow the loop, since absolute positions are worked out down the finished parent and
  // child links.
  skeleton->calculateState();
  return skeleton;
}

}  // namespace model
