/*
 * Rebuilds vertex normals from triangle positions by summing face normals into shared vertices,
 * then scaling each sum to unit length.
 */
#include "engine/scene/render_mesh.h"

namespace kelvox::scene {

void SmoothNormals(std::vector<csRenderVertex>& vertices, const std::vector<uint32_t>& indices) {
  for (csRenderVertex& v : vertices) v.normal = csVector3(0, 0, 0);
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    csRenderVertex& a = vertices[indices[i]];
    csRenderVertex& b = vertices[indices[i + 1]];
    csRenderVertex& c = vertices[indices[i + 2]];
    // Left unnormalised on purpose: its length is twice the triangle's area, which supplies the
    // weighting.
    csVector3 n = csCross(b.position - a.position, c.position - a.position);
    a.normal += n;
    b.normal += n;
    c.normal += n;
  }
  for (csRenderVertex& v : vertices) {
    float len = v.normal.Norm();
    v.normal = len > 0 ? v.normal / len : csVector3(0, 1, 0);
  }
}

}  // namespace kelvox::scene
