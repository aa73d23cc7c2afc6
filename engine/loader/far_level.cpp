#include "engine/loader/far_level.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

// A far level must drop at least this share of the triangles to be kept.
constexpr float kMostKept = 2.0f / 3.0f;

// The grid: the box cut the same number of times along each side, so a
// slim model keeps its width as well as its height.
struct CellOf {
  csVector3 origin, size;
  int64_t operator()(const csVector3& p) const {
    auto at = [](float v, float o, float s) {
      return s > 0 ? static_cast<int64_t>(std::floor((v - o) / s)) & 0x1fffff : 0;
    };
    return at(p.x, origin.x, size.x) | at(p.y, origin.y, size.y) << 21 |
           at(p.z, origin.z, size.z) << 42;
  }
};

// A triangle's corners from its smallest index on: the same triangle with
// the same facing, however it was listed.
std::array<uint32_t, 3> Canonical(uint32_t a, uint32_t b, uint32_t c) {
  if (b < a && b < c) return {b, c, a};
  if (c < a && c < b) return {c, a, b};
  return {a, b, c};
}

struct TriangleHash {
  size_t operator()(const std::array<uint32_t, 3>& t) const {
    return (static_cast<size_t>(t[0]) * 73856093u) ^ (static_cast<size_t>(t[1]) * 19349663u) ^
           (static_cast<size_t>(t[2]) * 83492791u);
  }
};

csVector3 FaceNormal(const csRenderMesh& mesh, const uint32_t* corners) {
  const csVector3& a = mesh.vertices[corners[0]].position;
  return csCross(mesh.vertices[corners[1]].position - a, mesh.vertices[corners[2]].position - a);
}

}  // namespace

std::vector<uint32_t> csClusterFarLevel(const csRenderMesh& mesh, int cellsAcross) {
  const size_t triangles = mesh.indices.size() / 3;
  if (triangles == 0 || cellsAcross < 1) return {};
  // Facets with corners of their own (flat shading, hard edges): a stand-in
  // vertex would bring one facet's normal to all of them.
  if (mesh.vertices.size() > triangles) return {};
  csBox3 box;
  for (const csRenderVertex& v : mesh.vertices) {
    if (!v.position.IsFinite()) return {};
    box.AddBoundingVertex(v.position);
  }
  const csVector3 extent = box.Max() - box.Min();
  if (!extent.IsFinite()) return {};  // beyond what a float holds
  const CellOf cellOf{box.Min(), extent / static_cast<float>(cellsAcross)};

  // Each cell's mean position, then the vertex nearest it stands for the
  // cell: a point on the surface, with its own normal and texture place.
  struct Cell {
    csVector3 sum;
    int count = 0;
    uint32_t standIn = 0;
    float best = std::numeric_limits<float>::infinity();
  };
  std::unordered_map<int64_t, Cell> cells;
  std::vector<int64_t> keys(mesh.vertices.size());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    keys[i] = cellOf(mesh.vertices[i].position);
    Cell& cell = cells[keys[i]];
    cell.sum += mesh.vertices[i].position;
    ++cell.count;
  }
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    Cell& cell = cells[keys[i]];
    const csVector3 mean = cell.sum / static_cast<float>(cell.count);
    const float d = (mesh.vertices[i].position - mean).SquaredNorm();
    if (d < cell.best) {
      cell.best = d;
      cell.standIn = static_cast<uint32_t>(i);
    }
  }

  std::vector<uint32_t> far;
  std::unordered_set<std::array<uint32_t, 3>, TriangleHash> seen;
  for (size_t t = 0; t < triangles; ++t) {
    std::array<uint32_t, 3> corner;
    for (int k = 0; k < 3; ++k) {
      const uint32_t index = mesh.indices[t * 3 + k];
      if (index >= mesh.vertices.size()) return {};
      corner[k] = cells[keys[index]].standIn;
    }
    if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2]) continue;
    // One turned over by the grouping would show its back: culled from
    // outside anyway, and wrong from inside.
    if (csDot(FaceNormal(mesh, &mesh.indices[t * 3]), FaceNormal(mesh, corner.data())) <= 0)
      continue;
    if (!seen.insert(Canonical(corner[0], corner[1], corner[2])).second) continue;
    far.insert(far.end(), corner.begin(), corner.end());
  }
  if (static_cast<float>(far.size() / 3) > kMostKept * static_cast<float>(triangles)) return {};
  return far;
}
