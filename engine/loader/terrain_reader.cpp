/*
 * Turns one terrain element into a placed static object: attributes are checked, the height map is
 * read and decoded, its size passed to SpendPixels, then the chunks are built and added. Each
 * failing step returns before Place, so a bad element adds nothing to the sector.
 */
#include "engine/loader/terrain_reader.h"

#include <string>

#include "engine/api/map_values.h"
#include "engine/loader/terrain_builder.h"

namespace kelvox::loader {

namespace {

// 2049 samples make 2048 cells, which is exactly 128 chunks of 16.
constexpr int kMaxHeightMapSide = 2049;
constexpr int kTerrainChunkCells = 16;
constexpr size_t kMaxLodLevels = 4;
constexpr float kMinTerrainSize = 1e-3f;

}  // namespace

void TerrainReader::Terrain(const pugi::xml_node& node, iSector* sector) {
  const char* name = map.Required(node, "name");
  if (!name) return;
  csVector3 origin;
  float size = 0, height = 0;
  csRenderMaterial material;
  bool materialGiven = false;
  bool collide = true;
  if (!map.Float(node, "size", true, size) || !map.Float(node, "height", true, height) ||
      !map.Vector(node, "origin", false, origin) || !map.Bool(node, "collide", false, collide) ||
      !materials.LookUpMaterial(node, "material", material, materialGiven))
    return;
  if (size < kMinTerrainSize) {
    map.Error(node, "<terrain> size must be above 0");
    return;
  }
  std::string vpath;
  csRef<iDataBuffer> data(map.ReadReferenced(node, "heightmap", vpath));
  if (!data) return;
  csHeightField field;
  std::string why;
  if (!csDecodeHeightField(data->GetData(), data->GetSize(), kMaxHeightMapSide, field, why)) {
    map.Error(node, "<terrain> '%s': %s", vpath.c_str(), why.c_str());
    return;
  }
  if (!map.SpendPixels(node, vpath, field.width, field.depth)) return;
  csTerrainShape shape;
  shape.origin = origin;
  // One size serves both axes, so the ground is square even when the image is not: 101 by 51
  // samples over 100 units lie 1 apart on X and 2 on Z.
  shape.sizeX = shape.sizeZ = size;
  shape.height = height;
  shape.chunkCells = kTerrainChunkCells;
  if (!ReadLodDistances(map, node, shape.lodDistances)) return;
  std::vector<csRenderMesh> pieces;
  csBuildTerrain(field, shape, material, pieces);
  csRef<iStaticMeshObject> object(map.Engine()->CreateStaticMeshObject());
  for (csRenderMesh& piece : pieces) object->AddRenderMesh(std::move(piece));
  // Only opaque pieces collide; the grid stands for them.
  if (material.blend == csBlendMode::Opaque) object->SetCollisionGrid(csTerrainGrid(field, shape));
  // The origin is already baked into the vertices through the shape, so passing it here too would
  // shift the terrain twice.
  map.Place(object, name, sector, csVector3(0, 0, 0), 0, collide);
}

// Commas become spaces, so "40, 80" splits into 40, an empty word that is skipped, and 80.
bool ReadLodDistances(MapReading& map, const pugi::xml_node& node, std::vector<float>& out) {
  pugi::xml_attribute a = node.attribute("lod");
  if (!a) return true;
  std::string text = a.value();
  for (char& c : text)
    if (c == ',') c = ' ';
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    float d = 0;
    std::string why;
    // Each distance is compared with the last one kept, so "40 40" is refused and `out` must
    // arrive empty.
    if (!csMapValues::ParseFloat(word.c_str(), d, why) || d <= 0 ||
        (!out.empty() && d <= out.back()))
      return map.Error(node, "<terrain> lod '%s' must be rising distances above 0", a.value());
    out.push_back(d);
    if (out.size() > kMaxLodLevels)
      return map.Error(node, "<terrain> lod has more than %d distances",
                       static_cast<int>(kMaxLodLevels));
  }
  return true;
}

}  // namespace kelvox::loader
