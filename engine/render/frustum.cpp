/*
 * Takes the six clip planes out of a matrix and tests a box by one corner for each plane.
 */
#include "engine/render/frustum.h"

#include <cmath>

csFrustum::csFrustum(const glm::mat4& m) {
  // Rows of the matrix (glm stores columns).
  glm::vec4 row[4];
  for (int r = 0; r < 4; ++r) row[r] = glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
  // In clip space a visible point has -w <= x <= w, so w + x >= 0 and w - x >= 0 give one pair of
  // planes.
  planes[0] = row[3] + row[0];
  planes[1] = row[3] - row[0];
  planes[2] = row[3] + row[1];
  planes[3] = row[3] - row[1];
  planes[4] = row[3] + row[2];
  planes[5] = row[3] - row[2];
  for (glm::vec4& p : planes) {
    float len = glm::length(glm::vec3(p));
    if (len > 0) p /= len;
  }
}

bool csFrustum::MayContain(const csBox3& box) const {
  if (box.Empty()) return false;
  for (const glm::vec4& p : planes) {
    // The corner farthest along the plane's normal.
    glm::vec3 far(p.x >= 0 ? box.Max().x : box.Min().x, p.y >= 0 ? box.Max().y : box.Min().y,
                  p.z >= 0 ? box.Max().z : box.Min().z);
    // All-zero planes give 0 here, which rejects nothing.
    if (glm::dot(glm::vec3(p), far) + p.w < 0) return false;
  }
  return true;
}
