/*
 * Places glTF models in a sector while sharing as much work as it can. Mesh checks the placement
 * and looks for an object already made for the same file, scale and material. If there is none,
 * LoadModel makes a scaled copy of the pieces that ReadModel keeps for each file. A file that
 * fails at any of these steps is remembered, and later placements of it are passed over without
 * another message.
 */
#include "engine/loader/mesh_reader.h"

#include "engine/loader/far_level.h"
#include "engine/loader/gltf_reader.h"

namespace kelvox::loader {

namespace {

// The cells along each side of a placed model's box that its far level keeps
// apart (engine/loader/far_level.h).
constexpr int kFarLevelCells = 5;
// The lower bound also turns away zero and negative scales, which would flatten or mirror the
// model.
constexpr float kMinScale = 1e-4f;
constexpr float kMaxScale = 1e4f;

}  // namespace

void MeshReader::Mesh(const pugi::xml_node& node, iSector* sector) {
  csVector3 pos;
  float yrot = 0, scale = 1;
  bool collide = true, hidden = false;
  csRenderMaterial override;
  bool overridden = false;
  if (!map.Vector(node, "pos", true, pos) || !map.Float(node, "yrot", false, yrot) ||
      !map.Float(node, "scale", false, scale) || !map.Bool(node, "collide", false, collide) ||
      !map.Bool(node, "hidden", false, hidden) ||
      !materials.LookUpMaterial(node, "material", override, overridden))
    return;
  if (scale < kMinScale || scale > kMaxScale) {
    map.Error(node, "<mesh> scale %g is out of range", scale);
    return;
  }
  const char* file = map.Required(node, "file");
  if (!file) return;
  // A model that failed was reported with its reason already, whatever
  // scale or material this placement asks for.
  if (failedModels.count(file)) return;
  // A file "tree.glb" at scale 2 with material "bark" gives "tree.glb|2.000000|bark"; without an
  // override the last part is empty and the model's own materials stay.
  std::string key = std::string(file) + "|" + std::to_string(scale) + "|" +
                    (overridden ? node.attribute("material").value() : "");
  csRef<iStaticMeshObject> object;
  auto cached = models.find(key);
  if (cached != models.end()) {
    object = cached->second;
  } else {
    object = LoadModel(node, scale, overridden ? &override : nullptr);
    // A failed load is stored as null too, but the check of failedModels above returns before that
    // entry is looked up again.
    models[key] = object;
    if (!object) failedModels.insert(file);
  }
  if (!object) return;
  const char* name = node.attribute("name").as_string(file);
  iMeshWrapper* mesh = map.Place(object, name, sector, pos, yrot, collide);
  mesh->SetHidden(hidden);
}

// The pointer returned leads into modelFiles. Entries of a std::map do not move when others are
// added, so it stays valid while more models are read.
const std::vector<csRenderMesh>* MeshReader::ReadModel(const pugi::xml_node& node) {
  const std::string file = node.attribute("file").value();
  auto known = modelFiles.find(file);
  if (known != modelFiles.end()) return &known->second;
  std::string vpath;
  csRef<iDataBuffer> data(map.ReadReferenced(node, "file", vpath));
  if (!data) return nullptr;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data->GetData());
  std::vector<unsigned char> content(bytes, bytes + data->GetSize());
  // The glTF reader gets the same budget that the map's other files draw on, not one of its own.
  csGltfSource source{map.Vfs(), map.Images(), vpath, &map.Budget()};
  std::vector<csRenderMesh> pieces;
  std::vector<std::string> warnings;
  std::string why;
  // Read at scale 1, because the result is cached per file and LoadModel applies the scale of each
  // placement.
  bool ok = csReadGltf(source, content, 1.0f, pieces, why, warnings);
  // Warnings are passed on before the result is tested, so they also appear for a model that then
  // fails.
  for (const std::string& w : warnings) map.Warn(node, "<mesh> '%s': %s", vpath.c_str(), w.c_str());
  if (!ok) {
    map.Error(node, "<mesh> '%s': %s", vpath.c_str(), why.c_str());
    return nullptr;
  }
  // The far level is a list of indices, so it is worked out once here and the scaled copies take
  // it along unchanged.
  for (csRenderMesh& piece : pieces) piece.farIndices = csClusterFarLevel(piece, kFarLevelCells);
  return &(modelFiles[file] = std::move(pieces));
}

csRef<iStaticMeshObject> MeshReader::LoadModel(const pugi::xml_node& node, float scale,
                                               const csRenderMaterial* override) {
  const std::vector<csRenderMesh>* model = ReadModel(node);
  if (!model) return nullptr;
  size_t vertices = 0;
  for (const csRenderMesh& piece : *model) vertices += piece.vertices.size();
  // Every placed size is memory of its own.
  csLoadBudget& budget = map.Budget();
  // Checked before anything is copied. A model of 10000 vertices placed at three scales costs
  // 30000, while repeating one scale and material costs nothing more.
  if (vertices > budget.vertices) {
    map.Error(node, "<mesh> '%s': more vertices than a map may have",
              node.attribute("file").value());
    return nullptr;
  }
  budget.vertices -= vertices;
  csRef<iStaticMeshObject> object(map.Engine()->CreateStaticMeshObject());
  for (const csRenderMesh& source : *model) {
    // A copy, since the cached piece must keep its own size for other scales.
    csRenderMesh piece = source;
    // A uniform scale keeps the normals.
    for (csRenderVertex& v : piece.vertices) {
      v.position *= scale;
      // A finite position can overflow when scaled: 1e35 times 1e4 is beyond the range of a float.
      if (!v.position.IsFinite()) {
        map.Error(node, "<mesh> '%s': a position is not a finite number at scale %g",
                  node.attribute("file").value(), scale);
        return nullptr;
      }
    }
    if (override) piece.material = *override;
    object->AddRenderMesh(std::move(piece));
  }
  return object;
}

}  // namespace kelvox::loader
