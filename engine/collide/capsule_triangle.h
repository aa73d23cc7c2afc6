// Exact distance between an upright capsule and a triangle, and the
// capsule's sweep against a triangle built on it. Bullet answers the same
// questions for any two convex shapes with GJK; for a walking character's
// capsule against a map's triangles these closed forms give the same
// answers several times faster. Engine-internal.
#pragma once

#include <btBulletCollisionCommon.h>

// A capsule standing along Y: the segment from centre - (0, halfCore, 0) to
// centre + (0, halfCore, 0), grown by `radius`.
struct csUprightCapsule {
  btScalar halfCore = 0;
  btScalar radius = 0;
};

// The closest points of a capsule and a triangle (or a box).
struct csCapsuleContact {
  // Between the surfaces: negative when they overlap.
  btScalar distance = 0;
  // From the triangle (or box) toward the capsule, unit length.
  btVector3 normal;
  // Its point nearest the capsule.
  btVector3 onSurface;
};

// Closest points of the segment [p, q] and the triangle t[0], t[1], t[2].
// Returns their squared distance (0 where the segment passes through).
btScalar ClosestSegmentTriangle(const btVector3& p, const btVector3& q, const btVector3* t,
                                btVector3& onSegment, btVector3& onTriangle);

// The contact of `capsule` centred at `centre` with the triangle `t` grown
// by `margin`. False when the capsule's core segment touches the triangle:
// then no direction separates them and the caller asks Bullet instead.
bool CapsuleTriangleContact(const csUprightCapsule& capsule, const btVector3& centre,
                            const btVector3* t, btScalar margin, csCapsuleContact& out);

// False when the triangle's plane keeps `capsule` centred at `centre` at
// least a radius (and `margin`) away: it cannot touch the triangle.
bool CapsuleMayTouch(const csUprightCapsule& capsule, const btVector3& centre, const btVector3* t,
                     btScalar margin);

enum class csCastOutcome { Miss, Hit, Undecided };

// A sweep ends this close to the contact (Bullet's continuous collision
// stops at the same gap).
inline constexpr btScalar kCapsuleCastTolerance = 0.001f;
// Advancement steps before a sweep gives up on a grazing approach.
inline constexpr int kCapsuleCastSteps = 64;

// Moves a capsule from `from` by `motion` until it touches a convex thing,
// the conservative advancement of Bullet's continuous convex collision:
// `contactAt(centre, contact)` gives the closest points with the capsule
// centred at `centre`, or false when it cannot tell. A capsule that starts
// touching or overlapping and moves further in hits at fraction 0; one that
// moves along or away misses.
template <class ContactAt>
csCastOutcome AdvanceCapsule(const btVector3& from, const btVector3& motion, ContactAt contactAt,
                             btScalar& fraction, csCapsuleContact& contact) {
  if (!contactAt(from, contact)) return csCastOutcome::Undecided;
  btScalar lambda = 0;
  for (int step = 0; contact.distance > kCapsuleCastTolerance; ++step) {
    // How fast the gap closes along the current closest direction; the gap
    // cannot close faster, so moving that far is safe.
    const btScalar closing = -motion.dot(contact.normal);
    if (closing <= SIMD_EPSILON || step >= kCapsuleCastSteps) return csCastOutcome::Miss;
    const btScalar next = lambda + contact.distance / closing;
    if (next > 1 || next <= lambda) return csCastOutcome::Miss;
    lambda = next;
    if (!contactAt(from + motion * lambda, contact)) return csCastOutcome::Undecided;
  }
  // Touching or overlapping from the start: a contact only when moving in.
  if (lambda == 0 && -motion.dot(contact.normal) <= SIMD_EPSILON) return csCastOutcome::Miss;
  fraction = lambda;
  return csCastOutcome::Hit;
}

// Moves `capsule` from `from` by `motion` until it touches the triangle
// (AdvanceCapsule on exact distances). Undecided when the core segment
// would touch the triangle.
csCastOutcome CastCapsuleTriangle(const csUprightCapsule& capsule, const btVector3& from,
                                  const btVector3& motion, const btVector3* t, btScalar margin,
                                  btScalar& fraction, csCapsuleContact& contact);
