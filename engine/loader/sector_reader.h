// A map's <sector>: its light, air and sky, the start positions in it, and
// the terrain and meshes it holds (read by their own readers).
// Engine-internal.
#pragma once

#include <pugixml.hpp>

#include "engine/loader/map_reading.h"
#include "engine/loader/material_reader.h"
#include "engine/loader/mesh_reader.h"
#include "engine/loader/terrain_reader.h"

namespace kelvox::loader {

class SectorReader {
 public:
  SectorReader(MapReading& map, const MaterialReader& materials)
      : map(map), materials(materials), terrain(map, materials), meshes(map, materials) {}

  void Sector(const pugi::xml_node& node);

 private:
  void Ambient(const pugi::xml_node& node, iSector* sector);
  void Sun(const pugi::xml_node& node, iSector* sector);
  void Light(const pugi::xml_node& node, iSector* sector);
  void Fog(const pugi::xml_node& node, iSector* sector);
  void Sky(const pugi::xml_node& node, iSector* sector);
  void Start(const pugi::xml_node& node, iSector* sector);

  MapReading& map;
  const MaterialReader& materials;
  TerrainReader terrain;
  MeshReader meshes;
};

}  // namespace kelvox::loader
