#include "entity/pc/region.h"

#include "engine/api/scene.h"
#include "entity/api/pc/zonemanager.h"
#include "entity/pc/camera_zone.h"

iSector* celPcRegion::FindSector(const char* name) {
  if (!name) return nullptr;
  // The sector of our own world first: another world may use the same name.
  csRef<iPcZoneManager> zones(celQueryPropertyClassEntity<iPcZoneManager>(entity));
  if (auto* starts =
          dynamic_cast<kelvox::entity::ZoneStarts*>(static_cast<iPcZoneManager*>(zones))) {
    if (iRegion* loaded = starts->GetEngineRegion(zones->FindRegion(regionName.c_str())))
      if (iSector* sector = loaded->FindSector(name)) return sector;
  }
  csRef<iEngine> engine(csQueryRegistry<iEngine>(object_reg));
  return engine ? engine->FindSector(name) : nullptr;
}
