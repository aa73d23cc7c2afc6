/*
 * Loads a map file into the engine. csLoadMapFile bundles registry, path and region in a
 * MapReading; LoadMap then reads and parses the text, and ReadWorld gives each child of the root
 * to the material or sector reader. Elements of other kinds are left to the caller's handler,
 * which first only claims them by name and reads them after the world is built.
 */
#include "engine/loader/map_loader.h"

#include <cstring>
#include <pugixml.hpp>
#include <string>

#include "engine/api/loader.h"
#include "engine/api/scene.h"
#include "engine/api/xml_source.h"
#include "engine/loader/map_reading.h"
#include "engine/loader/material_reader.h"
#include "engine/loader/sector_reader.h"

namespace kelvox::loader {

namespace {

// Builds what the children of <world> declare, in file order: a material
// names the textures above it, a sector the materials.
void ReadWorld(MapReading& map, const pugi::xml_node& world, iMapElementHandler* others) {
  MaterialReader materials(map);
  SectorReader sectors(map, materials);
  for (pugi::xml_node child : world.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string name = child.name();
    if (name == "texture") {
      materials.Texture(child);
    } else if (name == "material") {
      materials.Material(child);
    } else if (name == "sector") {
      sectors.Sector(child);
    } else if (!others || !others->TakesElement(child.name())) {
      // Reached with no handler, or when it declines the name. The loop goes on to the next
      // element.
      map.Error(child, "unknown element <%s> in <world>", child.name());
    }
  }
}

bool LoadMap(MapReading& map, iMapElementHandler* others) {
  if (!map.Engine()) return map.Fail(0, "no engine to load into");
  if (!map.Vfs()) return map.Fail(0, "no file system to read from");
  if (!map.ReadMapFile()) return false;
  const csXmlSource& source = map.Source();
  pugi::xml_document doc;
  const std::string& text = source.GetText();
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed)
    return map.Fail(source.LineAt(parsed.offset), "malformed XML: %s", parsed.description());
  pugi::xml_node world = doc.document_element();
  if (std::strcmp(world.name(), "world") != 0)
    return map.Fail(source.LineOf(world), "the root element is <%s>, not <world>", world.name());
  ReadWorld(map, world, others);
  // The region is announced once its sectors are built, but before the handler reads its own
  // elements.
  if (map.Region()) map.Engine()->FireRegionLoaded(map.Region());
  if (others) others->ReadElements(source);
  return true;
}

}  // namespace

}  // namespace kelvox::loader

bool csLoadMapFile(iObjectRegistry* reg, const char* vfsPath, iRegion* region,
                   iMapElementHandler* others) {
  // A null path becomes an empty one. The source has no text yet; ReadMapFile must succeed before
  // LoadMap uses it.
  kelvox::loader::MapReading map(reg, csXmlSource(vfsPath ? vfsPath : "", ""), region);
  return kelvox::loader::LoadMap(map, others);
}
