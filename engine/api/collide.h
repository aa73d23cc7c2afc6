// Collision detection: the world's static geometry, colliders attached to
// meshes, and the swept-shape queries that moving things are built on.
//
// The collide system builds collision shapes for the static meshes of every
// region the loader fills and drops them when the region goes. A mesh that
// should block movers gets a collider through csColliderWrapper:
//
//   csRef<csPolygonMeshBox> box(csPtr<csPolygonMeshBox>(new csPolygonMeshBox(bbox)));
//   csRef<csColliderWrapper> w(csPtr<csColliderWrapper>(
//       new csColliderWrapper(mesh->QueryObject(), collideSystem, box)));
//   // the mesh's object keeps the wrapper; it follows the mesh's movable
#pragma once

#include <cstdint>

#include "engine/api/math.h"
#include "engine/api/ref.h"

struct iObject;
struct iMeshWrapper;

// Three vertex indices, counter-clockwise seen from the front.
struct csTriangle {
  int a = 0, b = 0, c = 0;
};

// Geometry a collider is made of, in the owner's own coordinates.
struct iPolygonMesh : public virtual iBase {
  SCF_INTERFACE(iPolygonMesh, 1, 0, 0)
  virtual size_t GetVertexCount() const = 0;
  virtual const csVector3* GetVertices() const = 0;
  virtual size_t GetTriangleCount() const = 0;
  virtual const csTriangle* GetTriangles() const = 0;
  // True when the mesh is exactly its bounding box; colliders then use an
  // exact box shape instead of a hull of the vertices.
  virtual bool IsBox() const = 0;
  virtual csBox3 GetBoundingBox() const = 0;
};

// The eight corners and twelve triangles of an axis-aligned box.
class csPolygonMeshBox : public scfImplementation<csPolygonMeshBox, iPolygonMesh> {
 public:
  explicit csPolygonMeshBox(const csBox3& box);
  size_t GetVertexCount() const override { return 8; }
  const csVector3* GetVertices() const override { return vertices; }
  size_t GetTriangleCount() const override { return 12; }
  const csTriangle* GetTriangles() const override { return triangles; }
  bool IsBox() const override { return true; }
  csBox3 GetBoundingBox() const override { return box; }

 private:
  csBox3 box;
  csVector3 vertices[8];
  csTriangle triangles[12];
};

// A convex shape the collide system made; shared by the objects that use it.
struct iCollider : public virtual iBase {
  SCF_INTERFACE(iCollider, 1, 0, 0)
  // The shape's bounds in its own coordinates.
  virtual csBox3 GetBoundingBox() const = 0;
};

// What a query hits. Static geometry is the world of the loaded maps;
// attached colliders are those of csColliderWrapper.
enum csCollisionKinds : uint32_t {
  CS_COLLIDE_STATIC = 1u << 0,
  CS_COLLIDE_ATTACHED = 1u << 1,
  CS_COLLIDE_ALL = CS_COLLIDE_STATIC | CS_COLLIDE_ATTACHED,
};

// Which objects a query looks at: kinds, and one mesh whose colliders are
// ignored (the mover's own mesh).
struct csCollisionFilter {
  uint32_t kinds = CS_COLLIDE_ALL;
  iMeshWrapper* ignoreMesh = nullptr;
};

// The first contact along a sweep or ray.
struct csSweepHit {
  // Part of the way travelled before the contact, 0 to 1.
  float fraction = 1;
  csVector3 point;
  // The surface normal, pointing toward the moving shape.
  csVector3 normal;
  // The mesh that was hit, borrowed; null for static geometry without one.
  iMeshWrapper* mesh = nullptr;
  bool isStatic = false;
};

// How far a shape overlaps the world and which way gets it out.
struct csPenetration {
  // Sum of the push-out vectors of every contact (normal times depth).
  csVector3 push;
  // The deepest contact's depth (0 when nothing overlaps).
  float depth = 0;
  int contacts = 0;
};

struct iCollideSystem : public virtual iBase {
  SCF_INTERFACE(iCollideSystem, 3, 0, 0)

  // Shapes. A box polygon mesh gives an exact box, any other a convex hull
  // of its vertices; null for a mesh without vertices.
  virtual csPtr<iCollider> CreateCollider(iPolygonMesh* mesh) = 0;
  // An upright capsule around the origin: total `height` (at least
  // 2 * radius), hemispherical ends.
  virtual csPtr<iCollider> CreateCapsuleCollider(float radius, float height) = 0;

  // Brings the world up to date: static geometry of new regions, attached
  // colliders to their meshes' current place and visibility. Queries call it
  // themselves when the world may have changed; movers that move many
  // meshes in one frame call it once first.
  virtual void Synchronize() = 0;
  // Tells the collide system that an attached collider's mesh moved, so its
  // next query sees the new place without a full synchronisation.
  virtual void MeshMoved(iMeshWrapper* mesh) = 0;

  // Sweeps `shape` without turning it from `from` to `to` (its centre).
  // True on a contact, described in `hit`. Contacts the shape moves away
  // from (it starts touching and leaves) are not counted.
  virtual bool Sweep(iCollider* shape, const csVector3& from, const csVector3& to,
                     const csCollisionFilter& filter, csSweepHit& hit) = 0;
  // The first contact of the segment from `from` to `to`.
  virtual bool CollideRay(const csVector3& from, const csVector3& to,
                          const csCollisionFilter& filter, csSweepHit& hit) = 0;
  // Overlaps of `shape` placed with its centre at `pos`. True when there
  // is any.
  virtual bool Penetration(iCollider* shape, const csVector3& pos, const csCollisionFilter& filter,
                           csPenetration& out) = 0;

  // Counts for diagnostics and tests: static meshes with collision shapes,
  // their triangles, and attached colliders in the world.
  virtual size_t GetStaticMeshCount() const = 0;
  virtual size_t GetStaticTriangleCount() const = 0;
  virtual size_t GetAttachedColliderCount() const = 0;
};

// A collider attached to a mesh's object: the object keeps it, it follows
// the mesh's movable, and it takes part in queries while the mesh is in a
// sector and not hidden.
struct iColliderWrapper : public virtual iBase {
  SCF_INTERFACE(iColliderWrapper, 1, 0, 0)
  virtual iCollider* GetCollider() = 0;
  virtual iCollideSystem* GetCollideSystem() = 0;
  // The mesh it follows; null until the collide system has found it.
  virtual iMeshWrapper* GetMesh() = 0;
};

class csColliderWrapper : public scfImplementation<csColliderWrapper, iColliderWrapper> {
 public:
  // Builds a collider of `mesh` and attaches it to `parent` (the object of
  // a mesh wrapper), which keeps it.
  csColliderWrapper(iObject* parent, iCollideSystem* collideSystem, iPolygonMesh* mesh);
  ~csColliderWrapper() override;

  iCollider* GetCollider() override { return collider; }
  iCollideSystem* GetCollideSystem() override { return collideSystem; }
  iMeshWrapper* GetMesh() override;
  iObject* GetParent() { return parent; }

  // The collider wrapper attached to `object`, borrowed; null when none is.
  static iColliderWrapper* GetColliderWrapper(iObject* object);

 private:
  iObject* parent;
  // Weak: meshes (and their colliders) may outlive the collide system at
  // shut-down; the collide system's world must not outlive the engine.
  csWeakRef<iCollideSystem> collideSystem;
  csRef<iCollider> collider;
};
