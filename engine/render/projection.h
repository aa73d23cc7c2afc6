// Camera matrices shared by the view (picking, projection of points) and
// the scene renderer.
#pragma once

#include <glm/glm.hpp>

#include "engine/api/math.h"

// World to camera space (camera looks along −Z, as GL expects).
glm::mat4 csViewMatrix(const csReversibleTransform& cameraToWorld);
// Camera to world, as a GL matrix.
glm::mat4 csModelMatrix(const csReversibleTransform& objectToWorld);
// Perspective projection with the vertical field of view in degrees.
glm::mat4 csProjectionMatrix(float fovDegrees, float aspect, float nearClip, float farClip);
