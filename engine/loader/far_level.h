// A coarser stand-in for a model seen small on screen, worked out when the
// model is loaded: its vertices grouped in the cells of a grid over its
// box, each group drawn as one of its vertices, and the triangles that
// fold to nothing dropped. A far-off tree or rock keeps its outline within
// a cell while a software rasteriser sets up a fraction of its triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/render_mesh.h"

// The far level's indices over `mesh`'s own vertices, with `cellsAcross`
// cells along each side of its box. Empty when that would not save
// at least a third of the triangles, and for a mesh with more vertices than
// triangles (facets that share no corners, whose normals would be lost).
std::vector<uint32_t> csClusterFarLevel(const csRenderMesh& mesh, int cellsAcross);
