/*
 * Keeps a sector's contents: lights it owns by reference and meshes it only lists. Meshes arrive
 * and leave through LinkMesh and UnlinkMesh, while lights are made here and carry a raw pointer
 * back that is cleared before the sector lets them go.
 */
#include "engine/scene/sector.h"

#include <algorithm>

#include "engine/scene/region.h"
#include "engine/scene/scene_lists.h"

using kelvox::scene::Erase;
using kelvox::scene::NameIs;

csSector::csSector(const char* name, csRegion* region) : name(name ? name : ""), region(region) {}

csSector::~csSector() { DropLights(); }

iMeshWrapper* csSector::GetMesh(size_t index) const {
  return index < meshes.size() ? meshes[index] : nullptr;
}

// The first match in linking order wins; a null name matches nothing.
iMeshWrapper* csSector::FindMesh(const char* meshName) const {
  for (iMeshWrapper* m : meshes)
    if (NameIs(m->QueryObjectName(), meshName)) return m;
  return nullptr;
}

iLight* csSector::AddPointLight(const char* lightName, const csVector3& pos, float radius,
                                const csColor& color) {
  csRef<csLight> light(csPtr<csLight>(new csLight(lightName, csLightType::Point, this)));
  light->SetCenter(pos);
  light->SetCutoffDistance(radius);
  light->SetColor(color);
  lights.push_back(light);
  return light;
}

iLight* csSector::SetSun(const csVector3& direction, const csColor& color) {
  // Made once and then reused, so a second call changes the existing sun's direction and color.
  if (!sun) {
    csRef<csLight> light(csPtr<csLight>(new csLight("sun", csLightType::Directional, this)));
    lights.push_back(light);
    sun = light;
  }
  sun->SetDirection(direction);
  sun->SetColor(color);
  return sun;
}

iLight* csSector::GetLight(size_t index) const {
  return index < lights.size() ? static_cast<iLight*>(lights[index]) : nullptr;
}

void csSector::RemoveLight(iLight* light) {
  auto it = std::find_if(lights.begin(), lights.end(),
                         [light](const csRef<csLight>& l) { return l == light; });
  if (it == lights.end()) return;
  // Cleared before the erase, which may free the light `sun` points at.
  if (*it == sun) sun = nullptr;
  (*it)->ForgetSector();
  lights.erase(it);
}

void csSector::DropLights() {
  // Anyone still holding a light then sees a null sector, not a dead one.
  for (csRef<csLight>& l : lights) l->ForgetSector();
  lights.clear();
  sun = nullptr;
}

iRegion* csSector::GetRegion() const { return region; }

void csSector::LinkMesh(iMeshWrapper* mesh) {
  // Linking twice keeps one entry, so GetMeshCount counts each mesh once.
  if (std::find(meshes.begin(), meshes.end(), mesh) == meshes.end()) meshes.push_back(mesh);
}

void csSector::UnlinkMesh(iMeshWrapper* mesh) { Erase(meshes, mesh); }
