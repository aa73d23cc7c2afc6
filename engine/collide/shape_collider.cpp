/*
 * Builds the convex Bullet shapes of colliders and stores each with its centre and bounds in the
 * owner's coordinates. A mesh that reports itself a box becomes a box shape around its own origin,
 * so its real centre is kept beside it. Hull vertices are already in the owner's coordinates, so a
 * hull's centre is zero, as is a capsule's.
 */
#include "engine/collide/shape_collider.h"

#include <algorithm>

namespace {

// Below this a box side or capsule radius is treated as this, so that a
// degenerate box still blocks and Bullet's margins stay inside the shape.
constexpr float kMinExtent = 0.01f;

}  // namespace

csPtr<csShapeCollider> csShapeCollider::FromPolygonMesh(iPolygonMesh* mesh) {
  if (!mesh || mesh->GetVertexCount() == 0) return csPtr<csShapeCollider>(nullptr);
  if (mesh->IsBox()) {
    csBox3 box = mesh->GetBoundingBox();
    if (box.Empty()) return csPtr<csShapeCollider>(nullptr);
    csVector3 half = box.GetSize() * 0.5f;
    // Only the shape is thickened: a box of 2 by 0.004 by 2 gets half sizes 1, 0.01 and 1, while
    // the stored bounds keep the mesh's own.
    half = {std::max(half.x, kMinExtent), std::max(half.y, kMinExtent),
            std::max(half.z, kMinExtent)};
    auto shape = std::make_unique<btBoxShape>(ToBullet(half));
    return csPtr<csShapeCollider>(new csShapeCollider(std::move(shape), box.GetCenter(), box));
  }
  auto hull = std::make_unique<btConvexHullShape>();
  csBox3 bounds;
  const csVector3* v = mesh->GetVertices();
  for (size_t i = 0; i < mesh->GetVertexCount(); ++i) {
    if (!v[i].IsFinite()) continue;
    // False puts off the hull's bounds, which are computed once after the loop.
    hull->addPoint(ToBullet(v[i]), false);
    bounds.AddBoundingVertex(v[i]);
  }
  if (bounds.Empty()) return csPtr<csShapeCollider>(nullptr);
  hull->recalcLocalAabb();
  return csPtr<csShapeCollider>(new csShapeCollider(std::move(hull), csVector3(0, 0, 0), bounds));
}

csPtr<csShapeCollider> csShapeCollider::Capsule(float radius, float height) {
  radius = std::max(radius, kMinExtent);
  // The height includes both caps, but Bullet wants only the part between their centres: radius
  // 0.3 and height 1.8 give 1.2. A height below 0.6 would make that negative, so it is raised and
  // leaves a sphere.
  height = std::max(height, 2 * radius);
  auto shape = std::make_unique<btCapsuleShape>(radius, height - 2 * radius);
  csBox3 bounds(-radius, -height / 2, -radius, radius, height / 2, radius);
  return csPtr<csShapeCollider>(new csShapeCollider(std::move(shape), csVector3(0, 0, 0), bounds));
}
