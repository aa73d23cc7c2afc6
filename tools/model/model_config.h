// Reader of Cal3D model .cfg files (the cal3d_miniviewer convention; grammar in
// data/README.model.md).
#pragma once

#include <string>
#include <vector>

namespace model {

struct ModelConfig {
  float scale = 1;
  std::string skeleton;
  std::vector<std::string> meshes, materials, animations;  // as written, relative
};

// Returns false with `error` naming the file and line on a malformed or incomplete file.
bool readModelConfig(const std::string& path, ModelConfig& config, std::string& error);

// "dir/walk.caf" -> "walk": the name an animation is known by.
std::string animationName(const std::string& file);

}  // namespace model
