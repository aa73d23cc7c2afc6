// Everything a generated character is made of; the exporter turns it into files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "animation_def.h"
#include "mesh_data.h"
#include "skeleton_def.h"
#include "texture_atlas.h"

namespace model {

struct MaterialDef {
  std::string name;  // file base name
  Rgb ambient{0.35f, 0.35f, 0.35f};
  Rgb diffuse{1, 1, 1};
  Rgb specular{0.4f, 0.4f, 0.4f};
  float shininess = 24;
};

struct CharacterDef {
  std::string name;  // base name of the .cfg, skeleton and texture
  // Sub-folder of the output directory for every file but the .cfg, which stays at the
  // top and names them through it; empty for none. Animations are known by their files'
  // base names, so each character with its own "walk" needs a folder of its own.
  std::string folder;
  SkeletonDef skeleton;
  std::string meshName;  // mesh file base name
  MeshData mesh;         // one submesh using `material`
  MaterialDef material;
  std::unique_ptr<TextureAtlas> texture;
  std::vector<AnimationDef> animations;
  // The .cfg's scale: the engine sizes the whole model, animations included, by it.
  float scale = 1.0f;
};

}  // namespace model
