/*
 * Bounds a transformed box by enclosing its eight transformed corners; an empty box stays empty.
 */
#include "engine/api/math.h"

csBox3 csTransformBox(const csBox3& local, const csReversibleTransform& t) {
  csBox3 world;
  if (local.Empty()) return world;
  // Bits 0, 1 and 2 pick the maximum of x, y and z: corner 5 is max x, min y, max z.
  for (int corner = 0; corner < 8; ++corner) {
    csVector3 p((corner & 1) ? local.Max().x : local.Min().x,
                (corner & 2) ? local.Max().y : local.Min().y,
                (corner & 4) ? local.Max().z : local.Min().z);
    world.AddBoundingVertex(t.This2Other(p));
  }
  return world;
}
