// A small static mesh's triangles kept as a plain list: a query tests each
// triangle's bounds in turn. For a few hundred triangles that costs about
// what walking a tree does, and there is nothing to build at load, where
// Bullet's tree takes about half a microsecond a triangle: a map's hundred
// props took 15 ms of the change of world. Bullet's queries reach the
// triangles through processAllTriangles, as for any concave shape.
// Engine-internal.
#pragma once

#include <btBulletCollisionCommon.h>

#include <vector>

class csTriangleListShape : public btConcaveShape {
 public:
  // Three corners a triangle, in the shape's own coordinates.
  explicit csTriangleListShape(std::vector<btVector3> corners);

  size_t TriangleCount() const { return corners.size() / 3; }

  // Calls back with every triangle whose bounds meet the box; the index is
  // the triangle's place in the list, the part 0.
  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override;
  void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
  void setLocalScaling(const btVector3& scaling) override { this->scaling = scaling; }
  const btVector3& getLocalScaling() const override { return scaling; }
  void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setZero(); }
  const char* getName() const override { return "TRIANGLELIST"; }

 private:
  struct Bounds {
    btVector3 min, max;
  };
  std::vector<btVector3> corners;
  std::vector<Bounds> bounds;  // one a triangle
  btVector3 boundsMin, boundsMax;
  btVector3 scaling{1, 1, 1};  // kept for Bullet; the corners are never scaled
};
