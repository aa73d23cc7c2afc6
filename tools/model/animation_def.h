// Animations described as functions of time, sampled into Cal3D keyframes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "skeleton_def.h"
#include "vec_math.h"

class CalCoreAnimation;

namespace model {

// A pose: each bone's turn relative to its bind pose, and extra translation (the
// body's bob) for bones that move.
class Pose {
 public:
  explicit Pose(const SkeletonDef& skeleton);

  // Composes a further turn (about the model's axes, since bind frames are unrotated).
  void rotate(const std::string& bone, Quat q);
  void rotate(const std::string& bone, float xDeg, float yDeg, float zDeg) {
    rotate(bone, eulerXYZ(xDeg, yDeg, zDeg));
  }
  void translate(const std::string& bone, Vec3 offset);
  // Replaces the bone's turn (relative to its parent), as a solver that works out the
  // whole turn needs.
  void setRotation(int bone, Quat q) { rotations_[bone] = q; }

  Quat rotation(int bone) const { return rotations_[bone]; }
  Vec3 offset(int bone) const { return offsets_[bone]; }

 private:
  const SkeletonDef* skeleton_;
  std::vector<Quat> rotations_;
  std::vector<Vec3> offsets_;
};

struct AnimationDef {
  std::string name;    // also the file's base name
  float duration = 1;  // seconds
  bool loop = false;   // a loop's last key repeats its first exactly
  int keys = 30;       // keyframe intervals over the duration
  // Bones the animation drives; empty means every bone that leaves its bind pose.
  // An action that lists only the upper body leaves the legs to the cycle under it.
  std::vector<std::string> bones;
  std::function<void(float time, Pose& pose)> pose;
};

// Samples the animation into a Cal3D core animation (ownership to the caller's RefPtr).
CalCoreAnimation* toCal3d(const AnimationDef& anim, const SkeletonDef& skeleton);

// Cal3D 0.11's CalCoreAnimation never deletes its tracks, whether we built it or the loader
// did: call this before the last reference goes.
void releaseTracks(CalCoreAnimation* anim);

}  // namespace model
