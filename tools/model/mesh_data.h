// Skinned triangle mesh in the bind pose, ready to hand to Cal3D.
#pragma once

#include <array>
#include <vector>

#include "vec_math.h"

namespace model {

struct Influence {
  int bone = 0;
  float weight = 1;
};

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  float u = 0, v = 0;  // atlas coordinates, v = 0 on the image's first row
  std::vector<Influence> influences;
};

// Triangles wind counter-clockwise seen from outside.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::array<int, 3>> triangles;
};

}  // namespace model
