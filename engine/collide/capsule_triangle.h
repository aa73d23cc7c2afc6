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

// The closest points of a capsule and a triangle.
struct csCapsuleContact {
  // Between the surfaces: negative when they overlap.
  btScalar distance = 0;
  // From the triangle toward the capsule, unit length.
  btVector3 normal;
  btVector3 onTriangle;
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

// Moves `capsule` from `from` by `motion` until it touches the triangle:
// the conservative advancement of Bullet's continuous convex collision, on
// exact distances. A capsule that starts touching or overlapping and moves
// further in hits at fraction 0; one that moves along or away misses.
// Undecided when the core segment would touch the triangle.
csCastOutcome CastCapsuleTriangle(const csUprightCapsule& capsule, const btVector3& from,
                                  const btVector3& motion, const btVector3* t, btScalar margin,
                                  btScalar& fraction, csCapsuleContact& contact);
