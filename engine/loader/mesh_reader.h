// A sector's <mesh>: a glTF model placed at a position, turn and scale. Each
// model file is read once, and each scale and material of it made once,
// however often the map places it. Engine-internal.
#pragma once

#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/loader/map_reading.h"
#include "engine/loader/material_reader.h"

namespace kelvox::loader {

class MeshReader {
 public:
  MeshReader(MapReading& map, const MaterialReader& materials) : map(map), materials(materials) {}

  void Mesh(const pugi::xml_node& node, iSector* sector);

 private:
  // The model file's pieces at its own size; null when it failed (and was
  // reported).
  const std::vector<csRenderMesh>* ReadModel(const pugi::xml_node& node);
  csRef<iStaticMeshObject> LoadModel(const pugi::xml_node& node, float scale,
                                     const csRenderMaterial* override);

  MapReading& map;
  const MaterialReader& materials;
  std::map<std::string, csRef<iStaticMeshObject>> models;       // by file, scale and material
  std::set<std::string> failedModels;                           // by the name the map gives
  std::map<std::string, std::vector<csRenderMesh>> modelFiles;  // by the file the map names
};

}  // namespace kelvox::loader
