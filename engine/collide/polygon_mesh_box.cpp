#include "engine/api/collide.h"

csPolygonMeshBox::csPolygonMeshBox(const csBox3& b) : box(b) {
  // Corner i has the maximum on axis k when bit k of i is set.
  for (int i = 0; i < 8; ++i) {
    vertices[i] = {(i & 1) ? box.Max().x : box.Min().x, (i & 2) ? box.Max().y : box.Min().y,
                   (i & 4) ? box.Max().z : box.Min().z};
  }
  // Two triangles a face, counter-clockwise seen from outside.
  static constexpr csTriangle kFaces[12] = {
      {0, 4, 6}, {0, 6, 2},  // -x
      {1, 3, 7}, {1, 7, 5},  // +x
      {0, 1, 5}, {0, 5, 4},  // -y
      {2, 6, 7}, {2, 7, 3},  // +y
      {0, 2, 3}, {0, 3, 1},  // -z
      {4, 5, 7}, {4, 7, 6},  // +z
  };
  for (int i = 0; i < 12; ++i) triangles[i] = kFaces[i];
}
