#include "engine/collide/capsule_box.h"

#include <algorithm>

namespace {

// How far the box's Y axis may lean and still count as upright.
constexpr btScalar kUprightSlack = 1e-6f;
// Core segment and inner box closer than this have no reliable separating
// direction.
constexpr btScalar kCoreTouch = 1e-4f;

// The gap from the interval [low, high] of the segment to [-half, half] of
// the box along one axis, and the points of each that face each other.
btScalar Gap(btScalar low, btScalar high, btScalar half, btScalar& onSegment, btScalar& onBox) {
  if (low > half) {
    onSegment = low;
    onBox = half;
  } else if (high < -half) {
    onSegment = high;
    onBox = -half;
  } else {
    // Overlapping along this axis: any shared point, the one nearest the
    // segment's middle.
    onSegment = onBox = std::clamp((low + high) / 2, std::max(low, -half), std::min(high, half));
  }
  return onSegment - onBox;
}

}  // namespace

bool UprightBox(const btBoxShape& shape, const btTransform& place, csUprightBox& out) {
  if (place.getBasis()[1][1] < 1 - kUprightSlack) return false;
  out.half = shape.getHalfExtentsWithoutMargin();
  out.margin = shape.getMargin();
  out.place = place;
  return true;
}

bool CapsuleBoxContact(const csUprightCapsule& capsule, const btVector3& centre,
                       const csUprightBox& box, csCapsuleContact& contact) {
  const btVector3 local = box.place.invXform(centre);
  btVector3 onSegment, onBox;
  const btVector3 gap(Gap(local.x(), local.x(), box.half.x(), onSegment[0], onBox[0]),
                      Gap(local.y() - capsule.halfCore, local.y() + capsule.halfCore, box.half.y(),
                          onSegment[1], onBox[1]),
                      Gap(local.z(), local.z(), box.half.z(), onSegment[2], onBox[2]));
  const btScalar d2 = gap.length2();
  if (d2 < kCoreTouch * kCoreTouch) return false;
  const btScalar d = btSqrt(d2);
  contact.normal = box.place.getBasis() * (gap / d);
  contact.onSurface = box.place(onBox) + contact.normal * box.margin;
  contact.distance = d - capsule.radius - box.margin;
  return true;
}

csCastOutcome CastCapsuleBox(const csUprightCapsule& capsule, const btVector3& from,
                             const btVector3& motion, const csUprightBox& box, btScalar& fraction,
                             csCapsuleContact& contact) {
  return AdvanceCapsule(
      from, motion,
      [&](const btVector3& centre, csCapsuleContact& c) {
        return CapsuleBoxContact(capsule, centre, box, c);
      },
      fraction, contact);
}
