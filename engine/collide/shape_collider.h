// A convex collision shape with the place of its centre in its owner's
// coordinates. Engine-internal: the rest of the engine sees iCollider.
#pragma once

#include <memory>

#include "engine/api/collide.h"
#include "engine/collide/bullet_math.h"

class csShapeCollider : public scfImplementation<csShapeCollider, iCollider> {
 public:
  csShapeCollider(std::unique_ptr<btConvexShape> shape, const csVector3& centre,
                  const csBox3& bounds)
      : shape(std::move(shape)), centre(centre), bounds(bounds) {}

  csBox3 GetBoundingBox() const override { return bounds; }

  btConvexShape* Shape() const { return shape.get(); }
  // Where the shape's own origin sits in the owner's coordinates: a box
  // collider standing on a mesh's origin has its centre above it.
  const csVector3& Centre() const { return centre; }

  // The shape for a polygon mesh: an exact box, or a hull of the vertices.
  static csPtr<csShapeCollider> FromPolygonMesh(iPolygonMesh* mesh);
  static csPtr<csShapeCollider> Capsule(float radius, float height);

 private:
  std::unique_ptr<btConvexShape> shape;
  csVector3 centre;
  csBox3 bounds;
};
