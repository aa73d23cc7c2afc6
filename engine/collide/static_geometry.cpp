#include "engine/collide/static_geometry.h"

#include <type_traits>

std::unique_ptr<csStaticCollisionMesh> csStaticCollisionMesh::Build(iMeshWrapper* mesh,
                                                                    iStaticMeshObject* geometry) {
  std::vector<csVector3> local;
  std::vector<uint32_t> localIndices;
  geometry->GetCollisionTriangles(local, localIndices);
  std::unique_ptr<csStaticCollisionMesh> out(new csStaticCollisionMesh);
  // Vertices go to world coordinates once, so the object needs no transform.
  const csReversibleTransform& t = mesh->GetMovable()->GetTransform();
  out->vertices.reserve(local.size() * 3);
  for (const csVector3& v : local) {
    csVector3 w = t.This2Other(v);
    out->vertices.insert(out->vertices.end(), {w.x, w.y, w.z});
  }
  // Triangles that index outside the vertices, or have a non-finite or
  // zero-area shape, would only upset the hierarchy: leave them out.
  const uint32_t vertexCount = static_cast<uint32_t>(local.size());
  out->indices.reserve(localIndices.size());
  for (size_t i = 0; i + 2 < localIndices.size(); i += 3) {
    uint32_t a = localIndices[i], b = localIndices[i + 1], c = localIndices[i + 2];
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    csVector3 pa = t.This2Other(local[a]), pb = t.This2Other(local[b]), pc = t.This2Other(local[c]);
    if (!pa.IsFinite() || !pb.IsFinite() || !pc.IsFinite()) continue;
    if (csCross(pb - pa, pc - pa).SquaredNorm() <= 1e-12f) continue;
    out->indices.insert(out->indices.end(),
                        {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
  }
  if (out->indices.empty()) return nullptr;

  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(out->indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(out->indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(local.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(out->vertices.data());
  part.m_vertexStride = 3 * sizeof(btScalar);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = std::is_same_v<btScalar, float> ? PHY_FLOAT : PHY_DOUBLE;
  out->triangles = std::make_unique<btTriangleIndexVertexArray>();
  out->triangles->addIndexedMesh(part, PHY_INTEGER);
  out->shape = std::make_unique<btBvhTriangleMeshShape>(out->triangles.get(), true);

  out->mesh = mesh;
  out->owner.mesh = mesh;
  out->owner.isStatic = true;
  out->object.setCollisionShape(out->shape.get());
  out->object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  out->object.setUserPointer(&out->owner);
  return out;
}

csStaticCollisionMesh::~csStaticCollisionMesh() = default;
