/*
 * Writes a terrain's height and colour images and adds the map elements that refer to them. Both
 * halves build the file names through the same two helpers, so the names in the map match the
 * files. The elements link by name: the terrain names the material "ground", which names the
 * textures "ground" and "detail".
 */
#include "ground.h"

#include <filesystem>

#include "assets.h"
#include "png_out.h"

namespace {

std::string HeightFile(const GroundLayout& ground) {
  return "textures/" + ground.name + "_height.png";
}
std::string ColorFile(const GroundLayout& ground) {
  return "textures/" + ground.name + "_color.png";
}

}  // namespace

bool WriteGroundImages(const std::string& levelDir, const GroundLayout& ground,
                       const TerrainKit& kit, const GroundPaint& paint, std::string& error) {
  // The map keeps paths relative to the level directory, so levelDir is added only here. If the
  // height image fails, the colour image is neither painted nor written.
  if (!WritePngGrey16(levelDir + "/" + HeightFile(ground), kit.field.width, kit.field.depth,
                      kit.grey) ||
      !WritePngRgba(levelDir + "/" + ColorFile(ground), ground.colorMapSize, ground.colorMapSize,
                    PaintOverTerrain(kit, ground.colorMapSize, paint))) {
    error = "cannot write the terrain images of " + ground.name;
    return false;
  }
  return true;
}

void AddGroundMaterials(MapXml& map, const GroundLayout& ground) {
  pugi::xml_node world = map.World();
  map.Add(world, "texture", {{"name", "ground"}, {"file", ColorFile(ground)}});
  map.Add(world, "texture", {{"name", "detail"}, {"file", asset::kDetail}});
  map.Add(world, "texture", {{"name", "rock"}, {"file", asset::kRock}});
  map.Add(world, "material",
          {{"name", "ground"},
           {"texture", "ground"},
           {"detail", "detail"},
           {"detailtiling", Num(ground.detailTiling)},
           {"specular", "0"}});
  map.Add(world, "material", {{"name", "rock"}, {"texture", "rock"}, {"specular", "0.12"}});
}

void AddTerrain(MapXml& map, pugi::xml_node sector, const GroundLayout& ground,
                const TerrainKit& kit) {
  // Pass the kit whose samples went into the height image: size, height and origin are taken from
  // it and must fit that image.
  map.Add(sector, "terrain",
          {{"name", ground.terrainName},
           {"heightmap", HeightFile(ground)},
           {"size", Num(kit.size)},
           {"height", Num(kit.shape.height)},
           {"origin", Vec(kit.shape.origin)},
           {"material", "ground"},
           {"lod", ground.lod}});
}
