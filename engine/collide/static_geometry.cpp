/*
 * Turns one static mesh into a Bullet collision object that stands in world coordinates. Build
 * tries the mesh's height grid first and falls back to its triangles, which become a plain list or
 * a hierarchy depending on their number. Height fields and hierarchies read the arrays held by the
 * csStaticCollisionMesh in place, so those arrays must stay put and unresized once the shape
 * exists. The owner record is filled in last and reached through the object's user pointer.
 */
#include "engine/collide/static_geometry.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/collide/triangle_list_shape.h"

namespace {

// Triangles whose doubled area is this small or smaller are left out of a
// mesh; a grid whose cells are that small goes as triangles too, so that
// both ways keep the same triangles.
constexpr float kMinDoubledAreaSquared = 1e-12f;
constexpr int kHeightFieldUpAxis = 1;  // Y

// The comparison is exact, so the slightest turn or scaling sends the mesh down the triangle path.
bool IsTranslation(const csReversibleTransform& t) {
  const csMatrix3& m = t.GetThis2Other();
  return m.m11 == 1 && m.m12 == 0 && m.m13 == 0 && m.m21 == 0 && m.m22 == 1 && m.m23 == 0 &&
         m.m31 == 0 && m.m32 == 0 && m.m33 == 1 && t.GetOrigin().IsFinite();
}

// Checks everything BuildGrid relies on: at least one cell, one height per sample, and finite
// numbers throughout. The negated comparisons also refuse a NaN step.
bool IsSound(const csHeightGrid& g) {
  if (g.width < 2 || g.depth < 2) return false;
  if (g.heights.size() != static_cast<size_t>(g.width) * static_cast<size_t>(g.depth)) return false;
  if (!std::isfinite(g.originX) || !std::isfinite(g.originZ)) return false;
  if (!(g.stepX > 0) || !(g.stepZ > 0) || !std::isfinite(g.stepX) || !std::isfinite(g.stepZ))
    return false;
  // The doubled area of half a flat cell. Slopes only enlarge it, so a cell that passes here has
  // no triangle that BuildTriangles would drop for its area.
  const float cell = g.stepX * g.stepZ;
  if (cell * cell <= kMinDoubledAreaSquared) return false;
  return std::all_of(g.heights.begin(), g.heights.end(), [](float h) { return std::isfinite(h); });
}

}  // namespace

std::unique_ptr<csStaticCollisionMesh> csStaticCollisionMesh::Build(iMeshWrapper* mesh,
                                                                    iStaticMeshObject* geometry,
                                                                    size_t treeFrom) {
  std::unique_ptr<csStaticCollisionMesh> out(new csStaticCollisionMesh);
  const csReversibleTransform& t = mesh->GetMovable()->GetTransform();
  const csHeightGrid* grid = geometry->GetCollisionGrid();
  // BuildGrid refuses before it writes anything to the result, so the triangles start from an
  // untouched one.
  if (!(grid && BuildGrid(*grid, t, *out)) && !BuildTriangles(geometry, t, treeFrom, *out))
    return nullptr;
  out->mesh = mesh;
  out->owner.mesh = mesh;
  out->owner.isStatic = true;
  out->object.setCollisionShape(out->shape.get());
  out->object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  // The owner lives inside the heap object, so this pointer survives moves of the returned
  // unique_ptr.
  out->object.setUserPointer(&out->owner);
  return out;
}

bool csStaticCollisionMesh::BuildGrid(const csHeightGrid& grid, const csReversibleTransform& placed,
                                      csStaticCollisionMesh& out) {
  if (!IsTranslation(placed) || !IsSound(grid)) return false;
  out.heights = grid.heights;
  // The range is taken from the copy, which cannot be empty because IsSound asks for at least two
  // samples each way.
  auto [low, high] = std::minmax_element(out.heights.begin(), out.heights.end());
  // Bullet centres the field on the middle of its bounds, on every axis:
  // the object stands there so that each sample keeps its place.
  const float midHeight = (*low + *high) / 2;
  // Bullet keeps the pointer to the heights and does not copy them, hence the copy in the result
  // instead of the caller's grid.
  auto shape = std::make_unique<btHeightfieldTerrainShape>(
      grid.width, grid.depth, out.heights.data(), *low, *high, kHeightFieldUpAxis, false);
  // Bullet's field splits each cell along the same diagonal as the grid.
  shape->setLocalScaling(btVector3(grid.stepX, 1, grid.stepZ));
  // With origin 10, step 2 and width 5 the samples run from 10 to 18, and the centre lands on 10 +
  // 2 * 4 / 2 = 14.
  const csVector3 centre(grid.originX + grid.stepX * static_cast<float>(grid.width - 1) / 2,
                         midHeight,
                         grid.originZ + grid.stepZ * static_cast<float>(grid.depth - 1) / 2);
  out.object.setWorldTransform(Translation(centre + placed.GetOrigin()));
  out.triangleCount = static_cast<size_t>(grid.width - 1) * (grid.depth - 1) * 2;
  out.shape = std::move(shape);
  return true;
}

bool csStaticCollisionMesh::BuildTriangles(iStaticMeshObject* geometry,
                                           const csReversibleTransform& t, size_t treeFrom,
                                           csStaticCollisionMesh& out) {
  std::vector<csVector3> local;
  std::vector<uint32_t> localIndices;
  geometry->GetCollisionTriangles(local, localIndices);
  // Vertices go to world coordinates once, so the object needs no transform.
  out.vertices.reserve(local.size() * 3);
  // Every vertex is kept, even one that no triangle ends up using, so that the mesh's indices stay
  // valid without renumbering.
  for (const csVector3& v : local) {
    csVector3 w = t.This2Other(v);
    out.vertices.insert(out.vertices.end(), {w.x, w.y, w.z});
  }
  // Triangles that index outside the vertices, or have a non-finite or
  // zero-area shape, would only upset the hierarchy: leave them out.
  const uint32_t vertexCount = static_cast<uint32_t>(local.size());
  out.indices.reserve(localIndices.size());
  // One or two indices left over at the end form no triangle and are ignored.
  for (size_t i = 0; i + 2 < localIndices.size(); i += 3) {
    uint32_t a = localIndices[i], b = localIndices[i + 1], c = localIndices[i + 2];
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    csVector3 pa = t.This2Other(local[a]), pb = t.This2Other(local[b]), pc = t.This2Other(local[c]);
    if (!pa.IsFinite() || !pb.IsFinite() || !pc.IsFinite()) continue;
    // The cross product's length is twice the area, so its square is compared with the squared
    // limit and no root is needed.
    if (csCross(pb - pa, pc - pa).SquaredNorm() <= kMinDoubledAreaSquared) continue;
    out.indices.insert(out.indices.end(),
                       {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
  }
  if (out.indices.empty()) return false;
  out.triangleCount = out.indices.size() / 3;
  // The count is of the triangles that survived the checks, not of those the mesh supplied.
  if (out.triangleCount < treeFrom) {
    std::vector<btVector3> corners;
    corners.reserve(out.indices.size());
    for (int i : out.indices) {
      const btScalar* v = &out.vertices[static_cast<size_t>(i) * 3];
      corners.emplace_back(v[0], v[1], v[2]);
    }
    // The list shape owns its corners, so the indexed arrays have no reader left.
    out.vertices.clear();
    out.indices.clear();
    out.shape = std::make_unique<csTriangleListShape>(std::move(corners));
    return true;
  }

  // The part only points into the two arrays, and the shape in turn points to the array object
  // made from it. All of them must outlive the shape.
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(out.indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(out.indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(local.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(out.vertices.data());
  part.m_vertexStride = 3 * sizeof(btScalar);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = std::is_same_v<btScalar, float> ? PHY_FLOAT : PHY_DOUBLE;
  out.triangles = std::make_unique<btTriangleIndexVertexArray>();
  out.triangles->addIndexedMesh(part, PHY_INTEGER);
  // True asks for quantized bounds in the hierarchy, which the constructor builds here.
  out.shape = std::make_unique<btBvhTriangleMeshShape>(out.triangles.get(), true);
  return true;
}

// Members go in reverse order of declaration: the object before its shape, the shape before the
// triangle array, and that before the vertices and indices. Reordering them in the class would
// leave pointers to freed data during destruction.
csStaticCollisionMesh::~csStaticCollisionMesh() = default;
