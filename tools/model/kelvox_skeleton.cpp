/*
 * Builds the bind-pose joint tree from the positions in kelvox_rig.h, adding each parent before
 * its children. The animations address joints by these same strings, so a rename here must be
 * matched in kelvox_motion.cpp.
 */
#include "kelvox.h"
#include "kelvox_rig.h"

namespace model {

using namespace kelvox;

SkeletonDef kelvoxSkeleton() {
  SkeletonDef s;
  s.add("root", "", {0, 0, 0});
  s.add("hips", "root", kHips);
  s.add("spine", "hips", kSpine);
  s.add("chest", "spine", kChest);
  s.add("neck", "chest", kNeck);
  s.add("head", "neck", kHead);
  // Sign +1 yields "_r" and -1 "_l" with x negated, so the shoulders land at x = 0.175 and -0.175.
  for (float sign : {1.0f, -1.0f}) {
    const std::string sx = sideSuffix(sign);
    s.add("upperarm" + sx, "chest", side(kShoulder, sign));
    s.add("lowerarm" + sx, "upperarm" + sx, side(kElbow, sign));
    s.add("hand" + sx, "lowerarm" + sx, side(kWrist, sign));
  }
  for (float sign : {1.0f, -1.0f}) {
    const std::string sx = sideSuffix(sign);
    // Legs hang from the hips, not the spine, so leaning the upper body leaves them alone.
    s.add("upperleg" + sx, "hips", side(kHip, sign));
    s.add("lowerleg" + sx, "upperleg" + sx, side(kKnee, sign));
    s.add("foot" + sx, "lowerleg" + sx, side(kAnkle, sign));
  }
  return s;
}

}  // namespace model
