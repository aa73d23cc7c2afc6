// Writes generated props as binary glTF 2.0 (.glb) with positions,
// normals, texture coordinates and vertex colours, one primitive a part.
#pragma once

#include <string>
#include <vector>

#include "engine/api/scene.h"
#include "engine/scene/render_mesh.h"

struct PropPart {
  std::string materialName;
  csColor4 baseColor;
  float roughness = 0.9f;
  bool doubleSided = false;
  bool unlit = false;
  bool blend = false;
  std::vector<csRenderVertex> vertices;
  std::vector<uint32_t> indices;
};

bool WriteGlb(const std::string& path, const std::vector<PropPart>& parts, std::string& error);
