// The collision shape of one static mesh of a map: its triangles in world
// coordinates, as a plain list for a small mesh (a prop) and under a
// bounding volume hierarchy for a larger one, or, for a heightmap terrain
// placed without turning, its heights as a Bullet height field, which
// needs no hierarchy built at load. Engine-internal.
#pragma once

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <memory>
#include <vector>

#include "engine/api/scene.h"
#include "engine/collide/bullet_math.h"
#include "engine/scene/render_mesh.h"

// Who a collision object in the world belongs to; kept in its user pointer.
struct csCollisionOwner {
  iMeshWrapper* mesh = nullptr;  // valid while the object is in the world
  bool isStatic = false;
};

class csStaticCollisionMesh {
 public:
  // Null when the mesh has no triangles to collide with. Meshes of
  // `treeFrom` triangles or more get a hierarchy.
  static std::unique_ptr<csStaticCollisionMesh> Build(iMeshWrapper* mesh,
                                                      iStaticMeshObject* geometry, size_t treeFrom);
  ~csStaticCollisionMesh();

  btCollisionObject* Object() { return &object; }
  iMeshWrapper* Mesh() const { return mesh; }
  size_t TriangleCount() const { return triangleCount; }

 private:
  csStaticCollisionMesh() = default;

  // The grid as a height field, when the mesh is only moved (not turned)
  // and the grid is sound; false leaves `out` for the triangles.
  static bool BuildGrid(const csHeightGrid& grid, const csReversibleTransform& placed,
                        csStaticCollisionMesh& out);
  static bool BuildTriangles(iStaticMeshObject* geometry, const csReversibleTransform& placed,
                             size_t treeFrom, csStaticCollisionMesh& out);

  csWeakRef<iMeshWrapper> mesh;
  csCollisionOwner owner;
  size_t triangleCount = 0;
  // A triangle mesh's vertices and indices, or a grid's heights: the shape
  // reads them where they are.
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::vector<float> heights;
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btConcaveShape> shape;
  btCollisionObject object;
};
