// The scene's values as the shaders take them.
#pragma once

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/api/scene.h"

namespace kelvox::render {

inline glm::vec3 Vec(const csColor& c) { return {c.red, c.green, c.blue}; }
inline glm::vec3 Vec(const csVector3& v) { return {v.x, v.y, v.z}; }
// Where the fog starts and ends, never an empty range.
inline glm::vec2 FogRange(const csFog& fog) {
  return {fog.start, std::max(fog.end, fog.start + 1e-3f)};
}

}  // namespace kelvox::render
