#include "ground.h"

#include "assets.h"
#include "png_out.h"

namespace {

std::string HeightFile(const GroundSpec& spec) { return "textures/" + spec.name + "_height.png"; }
std::string ColorFile(const GroundSpec& spec) { return "textures/" + spec.name + "_color.png"; }

}  // namespace

bool WriteGroundImages(const std::string& levelDir, const GroundSpec& spec, const TerrainKit& kit,
                       const GroundPaint& paint, std::string& error) {
  if (!WritePngGrey16(levelDir + "/" + HeightFile(spec), kit.field.width, kit.field.depth,
                      kit.grey) ||
      !WritePngRgba(levelDir + "/" + ColorFile(spec), spec.colorMapSize, spec.colorMapSize,
                    PaintOverTerrain(kit, spec.colorMapSize, paint))) {
    error = "cannot write the terrain images of " + spec.name;
    return false;
  }
  return true;
}

void AddGroundMaterials(MapXml& map, const GroundSpec& spec) {
  pugi::xml_node world = map.World();
  map.Add(world, "texture", {{"name", "ground"}, {"file", ColorFile(spec)}});
  map.Add(world, "texture", {{"name", "detail"}, {"file", asset::kDetail}});
  map.Add(world, "texture", {{"name", "rock"}, {"file", asset::kRock}});
  map.Add(world, "material",
          {{"name", "ground"},
           {"texture", "ground"},
           {"detail", "detail"},
           {"detailtiling", Num(spec.detailTiling)},
           {"specular", "0"}});
  map.Add(world, "material", {{"name", "rock"}, {"texture", "rock"}, {"specular", "0.12"}});
}

void AddTerrain(MapXml& map, pugi::xml_node sector, const GroundSpec& spec, const TerrainKit& kit) {
  map.Add(sector, "terrain",
          {{"name", spec.terrainName},
           {"heightmap", HeightFile(spec)},
           {"size", Num(kit.size)},
           {"height", Num(kit.shape.height)},
           {"origin", Vec(kit.shape.origin)},
           {"material", "ground"},
           {"lod", spec.lod}});
}
