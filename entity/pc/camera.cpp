#include "entity/pc/camera.h"

#include "entity/api/pc/zonemanager.h"

bool celPcDefaultCamera::SetZoneManager(iPcZoneManager* zonemgr, bool, const char*, const char*) {
  zoneManager = zonemgr;
  return zonemgr != nullptr;
}

void celPcDefaultCamera::DumpState(nlohmann::json& entity) {
  static const char* const names[] = {"thirdperson", "firstperson", "farchase"};
  entity["camera"] = {{"mode", names[mode]}};
}
