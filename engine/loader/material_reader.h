// A map's <texture> and <material> elements: its pictures and surfaces by
// name, for the sector contents that name them. Engine-internal.
#pragma once

#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "engine/loader/map_reading.h"
#include "engine/scene/render_mesh.h"

namespace kelvox::loader {

class MaterialReader {
 public:
  explicit MaterialReader(MapReading& map) : map(map) {}

  void Texture(const pugi::xml_node& node);
  void Material(const pugi::xml_node& node);

  // The texture `attr` names, declared earlier; `out` is kept when `attr` is
  // absent or names a texture whose file was refused (and reported).
  bool LookUpTexture(const pugi::xml_node& node, const char* attr, csRef<iImage>& out) const;
  // The material `attr` names, declared earlier; `given` tells whether the
  // attribute is there (`out` is kept when not).
  bool LookUpMaterial(const pugi::xml_node& node, const char* attr, csRenderMaterial& out,
                      bool& given) const;

 private:
  MapReading& map;
  std::map<std::string, csRef<iImage>> textures;
  std::set<std::string> failedTextures;
  std::map<std::string, csRenderMaterial> materials;
};

}  // namespace kelvox::loader
