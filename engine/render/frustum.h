// The six planes of a view volume, for skipping what the camera cannot see.
#pragma once

#include <glm/glm.hpp>

#include "engine/api/math.h"

class csFrustum {
 public:
  // Planes of the clip volume of `viewProjection` (world to clip space).
  explicit csFrustum(const glm::mat4& viewProjection);
  csFrustum() = default;
  // False only when the box lies wholly outside one plane.
  bool MayContain(const csBox3& box) const;

 private:
  glm::vec4 planes[6]{};  // inside where dot(plane.xyz, p) + plane.w >= 0
};
