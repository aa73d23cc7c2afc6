/*
 * Stores triangle geometry for drawing and derives collision data from it. Each added mesh is
 * filtered, widens the shared bounding box and raises the version, by which users can tell that
 * the geometry changed.
 */
#include "engine/scene/static_mesh.h"

#include <utility>

void csStaticMeshObject::AddRenderMesh(csRenderMesh mesh) {
  // Indices that point past the vertices would make the renderer read out
  // of bounds; such triangles are dropped here once.
  const auto count = static_cast<uint32_t>(mesh.vertices.size());
  std::vector<uint32_t> kept;
  kept.reserve(mesh.indices.size());
  // Stops before an incomplete triple: of 7 indices, two triangles are read and the last index is
  // dropped.
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a < count && b < count && c < count) kept.insert(kept.end(), {a, b, c});
  }
  mesh.indices = std::move(kept);
  for (const csRenderVertex& v : mesh.vertices) box.AddBoundingVertex(v.position);
  meshes.push_back(std::move(mesh));
  ++version;
}

void csStaticMeshObject::Clear() {
  meshes.clear();
  grid = csHeightGrid();
  box.StartBoundingBox();
  ++version;
}

void csStaticMeshObject::GetCollisionTriangles(std::vector<csVector3>& vertices,
                                               std::vector<uint32_t>& indices) {
  vertices.clear();
  indices.clear();
  for (const csRenderMesh& m : meshes) {
    if (m.material.blend != csBlendMode::Opaque || m.lodNear > 0) continue;
    // Indices count from each mesh's own start: after a mesh of 4 vertices, index 2 of the next
    // becomes 6.
    const auto base = static_cast<uint32_t>(vertices.size());
    for (const csRenderVertex& v : m.vertices) vertices.push_back(v.position);
    for (uint32_t i : m.indices) indices.push_back(base + i);
  }
}

size_t csStaticMeshObject::GetTriangleCount() const {
  size_t n = 0;
  for (const csRenderMesh& m : meshes) n += m.indices.size() / 3;
  return n;
}

void csStaticMeshObject::SetCollisionGrid(csHeightGrid g) { grid = std::move(g); }

const csHeightGrid* csStaticMeshObject::GetCollisionGrid() const {
  return grid.width > 0 ? &grid : nullptr;
}
