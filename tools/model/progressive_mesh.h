// Lays a mesh out for Cal3D's levels of detail. Cal3D coarsens a submesh by
// dropping vertices from the end of its list, each merging into the vertex
// its collapseId names, and triangles from the end of theirs, as many as the
// dropped vertices' faceCollapseCounts say. So the vertices that merge go
// last, the first to merge at the very end, and each merge's vanishing
// triangles go after those of the merges that come later.
#pragma once

#include "mesh_data.h"

namespace model {

// The mesh reordered so that Cal3D's levels of detail make the merges of
// `mesh.collapses` in order: at the coarsest level every one of them is
// made. The merges are used up (the result's `collapses` is empty).
// Throws when a vertex merges twice, or into one that has merged already.
MeshData progressiveLayout(const MeshData& mesh);

}  // namespace model
