// Collects a character's body from lathed parts, each painted from a swatch
// of the character's texture and skinned to its bones.
#pragma once

#include <string>
#include <utility>

#include "lathe.h"
#include "mesh_data.h"
#include "skeleton_def.h"
#include "texture_atlas.h"

namespace model {

class BodyBuilder {
 public:
  BodyBuilder(const SkeletonDef& skeleton, const TextureAtlas& atlas)
      : skeleton_(skeleton), atlas_(atlas) {}

  int bone(const std::string& name) const { return skeleton_.find(name); }

  void part(const LatheShape& shape, const char* swatch, const Skin& skin) {
    addLathe(mesh_, shape, atlas_.rect(swatch), skin);
  }

  MeshData take() { return std::move(mesh_); }

 private:
  const SkeletonDef& skeleton_;
  const TextureAtlas& atlas_;
  MeshData mesh_;
};

}  // namespace model
