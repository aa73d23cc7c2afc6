// A sector's <terrain>: a height map turned into chunks of ground with their
// coarser levels, and the grid it collides with. Engine-internal.
#pragma once

#include <pugixml.hpp>
#include <vector>

#include "engine/loader/map_reading.h"
#include "engine/loader/material_reader.h"

namespace kelvox::loader {

class TerrainReader {
 public:
  TerrainReader(MapReading& map, const MaterialReader& materials)
      : map(map), materials(materials) {}

  void Terrain(const pugi::xml_node& node, iSector* sector);

 private:
  MapReading& map;
  const MaterialReader& materials;
};

// The terrain's "lod": rising distances above 0, at most four, at which it
// turns coarser; none when absent. False after a report.
bool ReadLodDistances(MapReading& map, const pugi::xml_node& node, std::vector<float>& out);

}  // namespace kelvox::loader
