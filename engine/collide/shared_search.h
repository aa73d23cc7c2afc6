// The broadphase's objects near where a character's queries are asked,
// found by one search and shared by the queries that follow.
//
// A walking character asks three or four queries a frame (overlaps, the
// walk, settling on the ground), all within a step of each other. The
// first query gathers the objects of an area a margin wider than its own
// box: the attached colliders from their grid, the map's objects from the
// broadphase's tree of unmoving objects. The queries after it whose boxes
// lie inside that area read the list. Any change to the broadphase (an
// object added, moved or removed) ends the list: the collide system calls
// Forget().
// Engine-internal.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <vector>

#include "engine/collide/attached_grid.h"

namespace kelvox::collide {

class SharedSearch {
 public:
  // `grid` holds the attached colliders; every other object of the
  // broadphase is in its tree of unmoving objects (the collide system
  // settles the map's objects there as it adds them).
  explicit SharedSearch(AttachedGrid& grid) : grid(grid) {}

  // As broadphase.aabbTest: `callback` gets every object whose bounds meet
  // the box: the attached colliders by their grid ids, then the map's
  // objects in the order a walk of their tree gives them. (Off, in the
  // order of a walk of both trees.)
  void AabbTest(btBroadphaseInterface& broadphase, const btVector3& boxMin, const btVector3& boxMax,
                btBroadphaseAabbCallback& callback);
  // The broadphase changed: the next query searches again.
  void Forget() { kept = false; }
  // Off, every query walks the trees itself (for tests that compare). The
  // list kept from before is forgotten on changes all the same.
  void SetOn(bool on) { this->on = on; }
  // Searches so far: gathered areas, or walks of the trees when off (for
  // tests).
  size_t Walks() const { return walks; }

 private:
  struct Leaf {
    btDbvtVolume volume;
    const btBroadphaseProxy* proxy;
  };
  void Gather(const btDbvtBroadphase& broadphase, const btDbvtVolume& box);

  AttachedGrid& grid;
  std::vector<AttachedGrid::Found> found;
  std::vector<Leaf> leaves;
  const btBroadphaseInterface* of = nullptr;
  btDbvtVolume area;
  bool kept = false;
  bool on = true;
  size_t walks = 0;
};

}  // namespace kelvox::collide
