/*
 * Builds a sector from its element and fills it from the child elements in document order. Each
 * child is read in full before the engine is told of it, so a faulty one changes nothing in the
 * sector and its siblings are still read. Terrain and meshes go to their own readers, which live
 * as long as this object and so can share their caches between sectors.
 */
#include "engine/loader/sector_reader.h"

#include <string>

namespace kelvox::loader {

void SectorReader::Sector(const pugi::xml_node& node) {
  const char* name = map.Required(node, "name");
  if (!name) return;
  iRegion* region = map.Region();
  // Names are compared within the region only; without a region there is no check for duplicates.
  if (region && region->FindSector(name)) {
    map.Error(node, "a sector named '%s' is already in this map", name);
    return;
  }
  // The sector exists from here on, whatever happens to its children.
  iSector* sector = map.Engine()->CreateSector(name, region);
  for (pugi::xml_node child : node.children()) {
    // Comments and text between the elements are nodes too and are passed over.
    if (child.type() != pugi::node_element) continue;
    std::string kind = child.name();
    if (kind == "ambient") {
      Ambient(child, sector);
    } else if (kind == "sun") {
      Sun(child, sector);
    } else if (kind == "light") {
      Light(child, sector);
    } else if (kind == "fog") {
      Fog(child, sector);
    } else if (kind == "sky") {
      Sky(child, sector);
    } else if (kind == "terrain") {
      terrain.Terrain(child, sector);
    } else if (kind == "mesh") {
      meshes.Mesh(child, sector);
    } else if (kind == "start") {
      Start(child, sector);
    } else {
      map.Error(child, "unknown element <%s> in <sector>", child.name());
    }
  }
}

void SectorReader::Ambient(const pugi::xml_node& node, iSector* sector) {
  csColor c;
  if (map.Color(node, "color", true, c)) sector->SetAmbient(c);
}

void SectorReader::Sun(const pugi::xml_node& node, iSector* sector) {
  csVector3 dir;
  csColor c(1, 1, 1);
  if (!map.Vector(node, "direction", true, dir) || !map.Color(node, "color", false, c)) return;
  // A zero vector has no direction to shine in. The length is otherwise free, and the vector is
  // handed on as written.
  if (dir.SquaredNorm() <= 0)
    map.Error(node, "<sun> direction must not be zero");
  else
    sector->SetSun(dir, c);
}

void SectorReader::Light(const pugi::xml_node& node, iSector* sector) {
  csVector3 pos;
  csColor color(1, 1, 1);
  float radius = 0;
  if (!map.Vector(node, "pos", true, pos) || !map.Float(node, "radius", true, radius) ||
      !map.Color(node, "color", false, color))
    return;
  // The radius is required, so the 0 it starts with is never used as a default; a written 0 or a
  // negative number is refused here.
  if (radius <= 0) {
    map.Error(node, "<light> radius must be above 0");
    return;
  }
  sector->AddPointLight(node.attribute("name").as_string(""), pos, radius, color);
}

void SectorReader::Fog(const pugi::xml_node& node, iSector* sector) {
  csFog fog;
  fog.enabled = true;
  if (!map.Color(node, "color", true, fog.color) || !map.Float(node, "start", true, fog.start) ||
      !map.Float(node, "end", true, fog.end))
    return;
  // Equal distances are refused as well: start 10 with end 10 leaves no stretch over which the fog
  // could thicken.
  if (fog.start < 0 || fog.end <= fog.start) {
    map.Error(node, "<fog> needs 0 <= start < end");
    return;
  }
  sector->SetFog(fog);
}

void SectorReader::Sky(const pugi::xml_node& node, iSector* sector) {
  csSky sky;
  sky.enabled = true;
  if (!map.Color(node, "zenith", true, sky.zenith) ||
      !map.Color(node, "horizon", true, sky.horizon) ||
      !map.Color(node, "ground", false, sky.ground) ||
      !map.Float(node, "clouds", false, sky.clouds) ||
      !materials.LookUpTexture(node, "texture", sky.texture))
    return;
  // Written as a negated range so that a NaN, for which both comparisons are false, is refused
  // too.
  if (!(sky.clouds >= 0 && sky.clouds <= 1)) {
    map.Error(node, "clouds must lie between 0 and 1, not %g", sky.clouds);
    return;
  }
  sector->SetSky(sky);
}

void SectorReader::Start(const pugi::xml_node& node, iSector* sector) {
  const char* name = map.Required(node, "name");
  csVector3 pos;
  float yrot = 0, pitch = 0;
  // A missing name was reported by Required, so the chain only has to stop; the null must not
  // reach the lookup below.
  if (!name || !map.Vector(node, "pos", true, pos) || !map.Float(node, "yrot", false, yrot) ||
      !map.Float(node, "pitch", false, pitch))
    return;
  iRegion* region = map.Region();
  if (region && region->FindCameraPosition(name)) {
    map.Error(node, "a start position named '%s' is already in this map", name);
    return;
  }
  map.Engine()->CreateCameraPosition(name, region, sector, pos, yrot, pitch);
}

}  // namespace kelvox::loader
