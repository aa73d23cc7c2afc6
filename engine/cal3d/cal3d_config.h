// The .cfg file of a Cal3D model: which skeleton, meshes, materials and
// animations make it up, and its scale. Grammar: data/README.model.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct csCal3DConfig {
  struct Animation {
    std::string name;  // the file's base name without extension
    std::string file;
  };
  float scale = 1;
  std::string skeleton;
  std::vector<std::string> meshes;
  std::vector<std::string> materials;
  std::vector<Animation> animations;
};

// Parses the text of a .cfg file. On a malformed or incomplete file returns
// false with `error` naming `fileName`, the line where there is one, and
// what is wrong.
bool csParseCal3DConfig(std::string_view text, const std::string& fileName, csCal3DConfig& out,
                        std::string& error);

// "dir/walk.caf" -> "walk": the name an animation file is known by.
std::string csCal3DAnimationName(std::string_view file);
