/*
 * Builds the ant's bone tree from the bind-pose joints. Each bone is added after the parent it
 * names, and positions are given in model space rather than relative to that parent. The left side
 * reuses the right side's joints, mirrored across x = 0.
 */
#include "ant.h"
#include "ant_rig.h"

namespace model {

using namespace ant;

SkeletonDef antSkeleton() {
  SkeletonDef s;
  s.add("root", "", {0, 0, 0});
  s.add("thorax", "root", kThorax);
  s.add("head", "thorax", kHead);
  for (float sign : {1.0f, -1.0f}) {
    s.add("mandible" + sideSuffix(sign), "head", side(kMandible, sign));
  }
  for (float sign : {1.0f, -1.0f}) {
    s.add("antenna" + sideSuffix(sign), "head", side(kAntenna, sign));
    s.add("flagellum" + sideSuffix(sign), "antenna" + sideSuffix(sign), side(kAntennaElbow, sign));
  }
  s.add("petiole", "thorax", kPetiole);
  s.add("gaster", "petiole", kGaster);
  // The foot bones carry nothing: their joints are the tips of the legs, where the
  // animations plant them.
  for (float sign : {1.0f, -1.0f}) {
    for (int pair = 0; pair < kLegPairs; ++pair) {
      const LegJoints& leg = kLegs[pair];
      s.add(legBone("femur", sign, pair), "thorax", side(leg.hip, sign));
      s.add(legBone("tibia", sign, pair), legBone("femur", sign, pair), side(leg.knee, sign));
      // leg.ankle gets no bone, so the tarsus moves rigidly with the tibia.
      s.add(legBone("foot", sign, pair), legBone("tibia", sign, pair), side(leg.foot, sign));
    }
  }
  return s;
}

}  // namespace model
