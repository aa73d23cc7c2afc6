// The painted ground every map stands on: the terrain's height and colour
// images written beside the map, and the textures, materials and <terrain>
// element that draw it.
#pragma once

#include <functional>
#include <pugixml.hpp>
#include <string>

#include "map_xml.h"
#include "terrain_kit.h"

struct GroundLayout {
  std::string name;         // the images are textures/<name>_height.png and _color.png
  std::string terrainName;  // the terrain mesh's name in the map
  int colorMapSize = 0;
  float detailTiling = 0;
  std::string lod;  // the terrain's distances for coarser chunks
};

using GroundPaint = std::function<csColor(float x, float z, float height, float slope)>;

// Makes levelDir/textures when it is missing.
bool WriteGroundImages(const std::string& levelDir, const GroundLayout& ground,
                       const TerrainKit& kit, const GroundPaint& paint, std::string& error);

// The textures "ground", "detail" and "rock" and the materials "ground"
// (detailed, matte) and "rock" (a little shiny).
void AddGroundMaterials(MapXml& map, const GroundLayout& ground);

void AddTerrain(MapXml& map, pugi::xml_node sector, const GroundLayout& ground,
                const TerrainKit& kit);
