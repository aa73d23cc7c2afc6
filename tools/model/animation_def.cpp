/*
 * Turns an animation given as a function of time into Cal3D keyframes. The pose function is
 * sampled at evenly spaced times, the samples decide which bones get a track unless the definition
 * names them, and each track is then filled from the same samples. Tracks made here are freed by a
 * separate call.
 */
#include "animation_def.h"

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <algorithm>
#include <cmath>

#include "cal3d_convert.h"

namespace model {

namespace {
constexpr float kRestTolerance = 1e-5f;  // a track this close to the bind pose is left out

// Ignores w: in a unit quaternion, x, y and z near zero already mean no turn, whether w is 1 or
// -1.
bool atRest(const Pose& pose, int bone) {
  const Quat q = pose.rotation(bone);
  const Vec3 o = pose.offset(bone);
  return std::fabs(q.x) < kRestTolerance && std::fabs(q.y) < kRestTolerance &&
         std::fabs(q.z) < kRestTolerance && length(o) < kRestTolerance;
}
}  // namespace

// Keeps a pointer to the skeleton, which must outlive the pose.
Pose::Pose(const SkeletonDef& skeleton)
    : skeleton_(&skeleton),
      rotations_(skeleton.bones().size()),
      offsets_(skeleton.bones().size()) {}

void Pose::rotate(const std::string& bone, Quat q) {
  Quat& r = rotations_[skeleton_->find(bone)];
  // The new turn goes on the left, so it applies after the earlier ones; swapping calls changes
  // the result.
  r = q * r;
}

void Pose::translate(const std::string& bone, Vec3 offset) {
  Vec3& o = offsets_[skeleton_->find(bone)];
  o = o + offset;
}

CalCoreAnimation* toCal3d(const AnimationDef& anim, const SkeletonDef& skeleton) {
  const int boneCount = static_cast<int>(skeleton.bones().size());
  std::vector<Pose> poses;
  // Needs keys of at least 1, and yields keys + 1 samples: 32 keys over 2 s give 33, with sample 8
  // at 0.5 s.
  for (int k = 0; k <= anim.keys; ++k) {
    // A loop's closing key is its opening key, so the seam cannot jump.
    const int sample = (anim.loop && k == anim.keys) ? 0 : k;
    Pose pose(skeleton);
    anim.pose(anim.duration * sample / anim.keys, pose);
    poses.push_back(pose);
  }

  std::vector<bool> driven(boneCount, anim.bones.empty());
  if (anim.bones.empty()) {
    for (int b = 0; b < boneCount; ++b) {
      driven[b] =
          std::any_of(poses.begin(), poses.end(), [b](const Pose& p) { return !atRest(p, b); });
    }
  } else {
    for (const std::string& name : anim.bones) driven[skeleton.find(name)] = true;
  }

  auto* core = new CalCoreAnimation();
  core->setName(anim.name);
  core->setDuration(anim.duration);
  for (int b = 0; b < boneCount; ++b) {
    if (!driven[b]) continue;
    auto* track = new CalCoreTrack();
    track->create();
    track->setCoreBoneId(b);
    for (int k = 0; k <= anim.keys; ++k) {
      auto* key = new CalCoreKeyframe();
      key->create();
      // Timed by k, not by the sample used, so a loop's closing key sits at the full duration.
      key->setTime(anim.duration * k / anim.keys);
      // The pose holds only the extra offset, so the bind translation is added back.
      key->setTranslation(toCal(skeleton.localTranslation(b) + poses[k].offset(b)));
      key->setRotation(toCal(poses[k].rotation(b)));
      track->addCoreKeyframe(key);
    }
    core->addCoreTrack(track);
  }
  return core;
}

void releaseTracks(CalCoreAnimation* anim) {
  if (!anim) return;
  for (CalCoreTrack* track : anim->getListCoreTrack()) {
    track->destroy();  // deletes its keyframes
    delete track;
  }
  // Emptied so no deleted pointers remain and a second call does nothing.
  anim->getListCoreTrack().clear();
}

}  // namespace model
