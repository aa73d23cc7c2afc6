/*
 * Turns engine transforms and camera lens values into the column-major matrices GL takes. Model
 * and view read the same rotation and origin, one forwards and one inverted.
 */
#include "engine/render/projection.h"

#include <glm/gtc/matrix_transform.hpp>

glm::mat4 csModelMatrix(const csReversibleTransform& t) {
  const csMatrix3& m = t.GetThis2Other();
  const csVector3& o = t.GetOrigin();
  // glm is column-major: m[column][row].
  glm::mat4 r(1.0f);
  r[0] = glm::vec4(m.m11, m.m21, m.m31, 0);
  r[1] = glm::vec4(m.m12, m.m22, m.m32, 0);
  r[2] = glm::vec4(m.m13, m.m23, m.m33, 0);
  r[3] = glm::vec4(o.x, o.y, o.z, 1);
  return r;
}

glm::mat4 csViewMatrix(const csReversibleTransform& cameraToWorld) {
  // The inverse of a rigid transform: transposed rotation, rotated origin.
  const csMatrix3& m = cameraToWorld.GetThis2Other();
  const csVector3& o = cameraToWorld.GetOrigin();
  glm::mat4 r(1.0f);
  r[0] = glm::vec4(m.m11, m.m12, m.m13, 0);
  r[1] = glm::vec4(m.m21, m.m22, m.m23, 0);
  r[2] = glm::vec4(m.m31, m.m32, m.m33, 0);
  csVector3 t = m.GetTranspose() * o;
  // An unrotated eye at (0, 0, 5) gives a translation of (0, 0, -5).
  r[3] = glm::vec4(-t.x, -t.y, -t.z, 1);
  return r;
}

glm::mat4 csProjectionMatrix(float fovDegrees, float aspect, float nearClip, float farClip) {
  // A zero aspect would divide by zero in glm::perspective, so anything not positive counts as
  // square.
  return glm::perspective(glm::radians(fovDegrees), aspect > 0 ? aspect : 1.0f, nearClip, farClip);
}
