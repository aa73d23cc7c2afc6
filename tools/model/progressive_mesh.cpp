#include "progressive_mesh.h"

#include <stdexcept>
#include <string>

namespace model {

MeshData progressiveLayout(const MeshData& mesh) {
  const int n = static_cast<int>(mesh.vertices.size());
  const int merges = static_cast<int>(mesh.collapses.size());
  // Each vertex's merge step, and where it ends up while merges are made.
  std::vector<int> step(n, -1), standing(n);
  for (int v = 0; v < n; ++v) standing[v] = v;
  auto resolve = [&standing](int v) {
    while (standing[v] != v) v = standing[v];
    return v;
  };
  // The step at which each triangle vanishes (-1: never), found by making
  // the merges one by one.
  std::vector<int> vanishes(mesh.triangles.size(), -1);
  for (int s = 0; s < merges; ++s) {
    const Collapse& c = mesh.collapses[s];
    if (c.vertex < 0 || c.vertex >= n || c.into < 0 || c.into >= n || c.vertex == c.into)
      throw std::runtime_error("merge " + std::to_string(s) + " names a bad vertex");
    if (step[c.vertex] >= 0 || step[c.into] >= 0)
      throw std::runtime_error("merge " + std::to_string(s) + " names a vertex merged before");
    step[c.vertex] = s;
    standing[c.vertex] = c.into;
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
      if (vanishes[t] >= 0) continue;
      const auto& tri = mesh.triangles[t];
      const int a = resolve(tri[0]), b = resolve(tri[1]), d = resolve(tri[2]);
      if (a == b || b == d || a == d) vanishes[t] = s;
    }
  }

  // Standing vertices first, in their order; then the merged ones, the
  // last merge first.
  std::vector<int> index(n);
  int kept = 0;
  for (int v = 0; v < n; ++v)
    if (step[v] < 0) index[v] = kept++;
  for (int v = 0; v < n; ++v)
    if (step[v] >= 0) index[v] = n - 1 - step[v];

  MeshData out;
  out.vertices.resize(n);
  for (int v = 0; v < n; ++v) {
    MeshVertex& dst = out.vertices[index[v]];
    dst = mesh.vertices[v];
    dst.collapseId = -1;
    dst.faceCollapseCount = 0;
  }
  for (const Collapse& c : mesh.collapses) out.vertices[index[c.vertex]].collapseId = index[c.into];
  // Triangles that never vanish first; then those of the last merge, and so
  // on back to the first merge's, at the very end.
  auto emit = [&](size_t t) {
    const auto& tri = mesh.triangles[t];
    out.triangles.push_back({index[tri[0]], index[tri[1]], index[tri[2]]});
  };
  for (size_t t = 0; t < mesh.triangles.size(); ++t)
    if (vanishes[t] < 0) emit(t);
  for (int s = merges - 1; s >= 0; --s) {
    int count = 0;
    for (size_t t = 0; t < mesh.triangles.size(); ++t)
      if (vanishes[t] == s) {
        emit(t);
        ++count;
      }
    out.vertices[index[mesh.collapses[s].vertex]].faceCollapseCount = count;
  }
  return out;
}

}  // namespace model
