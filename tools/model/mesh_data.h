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
  // Cal3D's level of detail: the vertex this one merges into when the mesh is
  // coarsened past it (-1: never), and the triangles that merge removes.
  int collapseId = -1;
  int faceCollapseCount = 0;
};

// At the coarse level `vertex` merges into `into`: every triangle using it
// uses `into` instead, and those using both vanish.
struct Collapse {
  int vertex = 0, into = 0;
};

// Triangles wind counter-clockwise seen from outside.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::array<int, 3>> triangles;
  // The merges that make the coarse stand-in, in the order they happen (see
  // progressive_mesh.h, which lays them out for Cal3D).
  std::vector<Collapse> collapses;
};

}  // namespace model
