#include "entity/pc/region.h"

#include "engine/api/scene.h"
#include "entity/pc/zonemanager.h"

iSector* celPcRegion::FindSector(const char* name) {
  if (!name) return nullptr;
  // The sector of our own world first: another world may use the same name.
  csRef<iPcZoneManager> zones(celQueryPropertyClassEntity<iPcZoneManager>(entity));
  if (auto* own = dynamic_cast<celPcZoneManager*>(static_cast<iPcZoneManager*>(zones))) {
    if (iRegion* loaded = own->GetEngineRegion(own->FindRegion(regionName.c_str())))
      if (iSector* sector = loaded->FindSector(name)) return sector;
  }
  csRef<iEngine> engine(csQueryRegistry<iEngine>(object_reg));
  return engine ? engine->FindSector(name) : nullptr;
}
