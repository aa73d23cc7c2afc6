// Sweeps and overlap tests of an upright capsule (a walking character)
// against the collision world. The map's triangle meshes, height fields
// and box colliders are tested with the capsule's exact triangle distance
// (capsule_triangle.h, capsule_box.h); every other object, and the rare
// triangle or box the core segment touches, goes through Bullet's own
// per-object queries, so the results are Bullet's.
// Engine-internal.
#pragma once

#include <btBulletCollisionCommon.h>

#include "engine/collide/shared_search.h"

// Whether `shape` is a capsule these queries handle: one standing along Y.
const btCapsuleShape* AsUprightCapsule(const btCollisionShape* shape);

// As btCollisionWorld::convexSweepTest for a capsule moved without turning
// from `from` to `to` (its centre). The world's objects are found through
// `search`, which the queries nearby share.
void SweepCapsule(const btCollisionWorld& world, kelvox::collide::SharedSearch& search,
                  const btCapsuleShape& capsule, const btVector3& from, const btVector3& to,
                  btCollisionWorld::ConvexResultCallback& result);

// As btCollisionWorld::contactTest for `probe`, whose shape is an upright
// capsule.
void CapsuleContacts(btCollisionWorld& world, kelvox::collide::SharedSearch& search,
                     btCollisionObject& probe, btCollisionWorld::ContactResultCallback& result);
