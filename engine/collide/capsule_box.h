// An upright capsule against a box collider (another character's) that is
// upright too, turned about Y at most. Bullet sees a box as its inner box
// rounded by its margin; in the box's own frame the capsule's core is still
// an upright segment, and the distance between it and the inner box is the
// gap along each axis. Engine-internal.
#pragma once

#include <btBulletCollisionCommon.h>

#include "engine/collide/capsule_triangle.h"

// A box collider as placed in the world.
struct csUprightBox {
  // The inner box's half extents, its rounding, and its placement.
  btVector3 half;
  btScalar margin = 0;
  btTransform place;
};

// False when the box is tilted: only Bullet handles it then.
bool UprightBox(const btBoxShape& shape, const btTransform& place, csUprightBox& out);

// The closest points of `capsule` centred at `centre` and the box. False
// when the core segment touches the inner box.
bool CapsuleBoxContact(const csUprightCapsule& capsule, const btVector3& centre,
                       const csUprightBox& box, csCapsuleContact& contact);

// The first contact of `capsule` moved from `from` by `motion` with the
// box (AdvanceCapsule).
csCastOutcome CastCapsuleBox(const csUprightCapsule& capsule, const btVector3& from,
                             const btVector3& motion, const csUprightBox& box, btScalar& fraction,
                             csCapsuleContact& contact);
