// The collision shape of one static mesh of a map: its triangles in world
// coordinates under a bounding volume hierarchy. Engine-internal.
#pragma once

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
  // Null when the mesh has no triangles to collide with.
  static std::unique_ptr<csStaticCollisionMesh> Build(iMeshWrapper* mesh,
                                                      iStaticMeshObject* geometry);
  ~csStaticCollisionMesh();

  btCollisionObject* Object() { return &object; }
  iMeshWrapper* Mesh() const { return mesh; }
  size_t TriangleCount() const { return indices.size() / 3; }

 private:
  csStaticCollisionMesh() = default;

  csWeakRef<iMeshWrapper> mesh;
  csCollisionOwner owner;
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  btCollisionObject object;
};
