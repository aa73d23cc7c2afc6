/*
 * Loads regions on demand and puts entities at their camera positions. PointCamera goes through
 * FindStart, which has ActivateRegion load each map of the region with LoadMap, and then Place
 * moves the target. A region is loaded whole or not at all: when one map fails, Unload takes back
 * the others and the region is marked as failed. Zones only group region pointers and play no part
 * in loading.
 */
#include "entity/pc/zonemanager.h"

#include "engine/api/reporter.h"
#include "entity/api/pc/camera.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"

namespace {
constexpr const char* kMsgId = "cel.pcfactory.zonemanager";
}

// The manager owns the zone. It is held by unique_ptr, so the returned pointer stays valid as the
// vector grows. Names are not checked for duplicates; FindZone returns the first match.
iCelZone* celPcZoneManager::CreateZone(const char* name) {
  zones.push_back(std::make_unique<Zone>(name));
  return zones.back().get();
}

iCelRegion* celPcZoneManager::CreateRegion(const char* name) {
  regions.push_back(std::make_unique<Region>(name));
  return regions.back().get();
}

iCelZone* celPcZoneManager::FindZone(const char* name) {
  for (auto& z : zones)
    if (name && z->name == name) return z.get();
  return nullptr;
}

iCelRegion* celPcZoneManager::FindRegion(const char* name) {
  for (auto& r : regions)
    if (name && r->name == name) return r.get();
  return nullptr;
}

// Turns an interface pointer back into this manager's own Region by comparing addresses; null or
// another manager's region gives null.
celPcZoneManager::Region* celPcZoneManager::Own(iCelRegion* region) const {
  for (auto& r : regions)
    if (r.get() == region) return r.get();
  return nullptr;
}

iRegion* celPcZoneManager::GetEngineRegion(iCelRegion* region) {
  Region* own = Own(region);
  return own ? static_cast<iRegion*>(own->engineRegion) : nullptr;
}

void celPcZoneManager::Report(const std::string& text) {
  csReport(object_reg, CS_REPORTER_SEVERITY_ERROR, kMsgId, "%s", text.c_str());
}

// If "town" is taken, "town#2" is tried, then "town#3". `engine` must already be set.
std::string celPcZoneManager::FreeEngineRegionName(const std::string& wanted) {
  // Engine region names are shared by everyone; never adopt another's.
  std::string name = wanted;
  for (int n = 2; engine->FindRegion(name.c_str()); ++n) name = wanted + "#" + std::to_string(n);
  return name;
}

bool celPcZoneManager::ActivateRegion(iCelRegion* region) {
  Region* own = Own(region);
  if (!own) return false;
  if (own->IsLoaded()) return true;
  // Its maps were reported once already; every camera pointed into the
  // region asks again, and would report them again.
  if (own->failed) return false;
  Unload(*own);  // what is left of a region the engine dropped
  if (!engine) engine = csQueryRegistry<iEngine>(object_reg);
  if (!loader) loader = csQueryRegistry<iLoader>(object_reg);
  if (!vfs) vfs = csQueryRegistry<iVFS>(object_reg);
  // This does not mark the region as failed, so a later call tries again.
  if (!engine || !loader || !vfs) {
    Report("region '" + own->name + "': no engine, map loader or file system to load it with");
    return false;
  }
  own->engineRegion = engine->CreateRegion(FreeEngineRegionName(own->name).c_str());
  for (const auto& map : own->maps) {
    if (!LoadMap(*own, *map)) {
      Unload(*own);
      own->failed = true;
      return false;
    }
  }
  lastActivated = own;
  return true;
}

bool celPcZoneManager::LoadMap(Region& region, const MapFile& map) {
  std::string path;
  if (!csVfsJoinPath(map.path, map.file, path)) {
    Report("region '" + region.name + "': map '" + map.file + "' in '" + map.path +
           "' lies outside the data set");
    return false;
  }
  if (!vfs->Exists(path.c_str())) {
    Report("region '" + region.name + "': cannot read map '" + path + "': no such file");
    return false;
  }
  // The loader reads the file once and hands it to `entities` for its entity part.
  auto entities = std::make_unique<celMapEntities>(object_reg, pl);
  celMapEntities& reader = *entities;
  // Stored before the file is loaded, so that Unload also drops the reader of a map that fails
  // halfway. `reader` stays valid because only the owning pointer moves.
  region.mapEntities.push_back(std::move(entities));
  return loader->LoadMapFile(path.c_str(), region.engineRegion, &reader);  // reported
}

// Also works on a region that is partly loaded or not loaded at all. Readers are destroyed in
// reverse order of loading.
void celPcZoneManager::Unload(Region& region) {
  // Entities first: their meshes and colliders may live in the region.
  while (!region.mapEntities.empty()) region.mapEntities.pop_back();
  if (region.engineRegion && engine) engine->RemoveRegion(region.engineRegion);
  region.engineRegion = nullptr;
  if (lastActivated == &region) lastActivated = nullptr;
}

void celPcZoneManager::Detach() {
  for (auto it = regions.rbegin(); it != regions.rend(); ++it) Unload(**it);
}

// `out` is non-null only when the result is CEL_ZONEERROR_OK. A null `start` takes the region's
// first camera position; a name that is not found is an error, with no fallback to the first.
int celPcZoneManager::FindStart(const char* regionName, const char* start, iCameraPosition*& out) {
  out = nullptr;
  iCelRegion* region = FindRegion(regionName);
  if (!region) return CEL_ZONEERROR_BADREGION;
  if (!ActivateRegion(region)) return CEL_ZONEERROR_LOAD;
  iRegion* loaded = GetEngineRegion(region);
  if (start)
    out = loaded->FindCameraPosition(start);
  else if (loaded->GetCameraPositionCount() > 0)
    out = loaded->GetCameraPosition(0);
  if (!out || !out->GetSector()) {
    out = nullptr;
    return CEL_ZONEERROR_BADSTART;
  }
  return CEL_ZONEERROR_OK;
}

int celPcZoneManager::PointCamera(const char* entityName, const char* region, const char* start) {
  iCameraPosition* position = nullptr;
  // The region is loaded before the entity is looked up, so the target may be an entity that the
  // region's own maps create.
  int result = FindStart(region, start, position);
  if (result != CEL_ZONEERROR_OK) return result;
  iCelEntity* target = pl ? pl->FindEntity(entityName) : nullptr;
  if (!target) {
    Report(std::string("no entity '") + (entityName ? entityName : "") +
           "' to point into region '" + (region ? region : "") + "'");
    return CEL_ZONEERROR_BADENTITY;
  }
  Place(target, position);
  return CEL_ZONEERROR_OK;
}

void celPcZoneManager::Place(iCelEntity* target, iCameraPosition* start) {
  if (csRef<iPcCamera> camera = celQueryPropertyClassEntity<iPcCamera>(target))
    if (auto* placement =
            dynamic_cast<kelvox::entity::CameraPlacement*>(static_cast<iPcCamera*>(camera)))
      placement->PlaceAt(start);
  const csVector3& pos = start->GetPosition();
  float yrot = start->GetYRotation();
  // Linear movement takes position, rotation and sector together, so the mesh is set directly only
  // for entities without it.
  if (csRef<iPcLinearMovement> move = celQueryPropertyClassEntity<iPcLinearMovement>(target)) {
    move->SetPosition(pos, yrot, start->GetSector());
    return;
  }
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(target));
  if (!mesh || !mesh->GetMesh()) return;
  mesh->MoveMesh(start->GetSector(), pos);
  iMovable* movable = mesh->GetMesh()->GetMovable();
  // MoveMesh is given no rotation, so it is set on the transform here; UpdateMove must follow for
  // the change to take effect.
  movable->GetTransform().SetThis2Other(csYRotMatrix3(yrot));
  movable->UpdateMove();
}
