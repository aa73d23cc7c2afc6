#include "engine/collide/triangle_list_shape.h"

#include <LinearMath/btAabbUtil2.h>

#include <utility>

csTriangleListShape::csTriangleListShape(std::vector<btVector3> triangleCorners)
    : corners(std::move(triangleCorners)) {
  // A concave type no part of Bullet handles as its own (it reads the
  // custom concave type as a signed distance field).
  m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
  boundsMin.setValue(0, 0, 0);
  boundsMax.setValue(0, 0, 0);
  bounds.reserve(corners.size() / 3);
  for (size_t i = 0; i + 2 < corners.size(); i += 3) {
    Bounds b{corners[i], corners[i]};
    for (size_t k = 1; k < 3; ++k) {
      b.min.setMin(corners[i + k]);
      b.max.setMax(corners[i + k]);
    }
    if (i == 0) {
      boundsMin = b.min;
      boundsMax = b.max;
    }
    boundsMin.setMin(b.min);
    boundsMax.setMax(b.max);
    bounds.push_back(b);
  }
}

void csTriangleListShape::processAllTriangles(btTriangleCallback* callback,
                                              const btVector3& aabbMin,
                                              const btVector3& aabbMax) const {
  for (size_t t = 0; t < bounds.size(); ++t) {
    if (!TestAabbAgainstAabb2(bounds[t].min, bounds[t].max, aabbMin, aabbMax)) continue;
    // Callbacks may write to the corners they are given.
    btVector3 triangle[3] = {corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]};
    callback->processTriangle(triangle, 0, static_cast<int>(t));
  }
}

void csTriangleListShape::getAabb(const btTransform& t, btVector3& aabbMin,
                                  btVector3& aabbMax) const {
  btTransformAabb(boundsMin, boundsMax, getMargin(), t, aabbMin, aabbMax);
}
