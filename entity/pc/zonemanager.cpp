#include "entity/pc/zonemanager.h"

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

// Map loading comes with the scene engine; until then no region loads.
bool celPcZoneManager::ActivateRegion(iCelRegion*) { return false; }

int celPcZoneManager::PointCamera(const char*, const char* region, const char*) {
  iCelRegion* r = FindRegion(region);
  if (!r) return CEL_ZONEERROR_BADREGION;
  return ActivateRegion(r) ? CEL_ZONEERROR_OK : CEL_ZONEERROR_LOAD;
}
