// Reads glTF 2.0 models (.gltf with its buffers, or .glb) into render
// meshes: one piece per primitive, node transforms and a scale baked in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/api/scene.h"
#include "engine/scene/render_mesh.h"

struct iVFS;
struct iImageIO;

// What one map may still cost, with everything it names; each file read
// takes its share off. What would go past it is refused.
struct csLoadBudget {
  size_t bytes = 0;       // read from files
  size_t pixels = 0;      // of decoded images
  size_t nodeVisits = 0;  // glTF nodes walked
  size_t vertices = 0;    // glTF vertices made
};

struct csGltfSource {
  iVFS* vfs = nullptr;             // for buffers and images in other files
  iImageIO* images = nullptr;      // decodes textures; null leaves them out
  std::string path;                // the model's VFS path, for messages and
                                   // for resolving the files it names
  csLoadBudget* budget = nullptr;  // null: only the per-file limits
};

// Appends the model's triangles to `out`. False with `error` set when the
// bytes are not a usable glTF model; `warnings` lists what was skipped.
bool csReadGltf(const csGltfSource& source, const std::vector<unsigned char>& bytes, float scale,
                std::vector<csRenderMesh>& out, std::string& error,
                std::vector<std::string>& warnings);
