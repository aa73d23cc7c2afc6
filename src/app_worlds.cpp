// The two worlds: the start menu and the game level.
#include <cstdio>

#include "entity/api/pc/camera.h"
#include "entity/api/pc/properties.h"
#include "entity/api/pc/region.h"
#include "entity/api/pc/tooltip.h"
#include "entity/api/pc/zonemanager.h"
#include "src/app.h"
#include "src/sounds.h"
#include "src/status.h"
#include "src/tooltip_places.h"

namespace {

constexpr const char* kLevelDir = "/this/level";
constexpr const char* kZoneName = "main";
constexpr const char* kRegionName = "main";
constexpr const char* kStartName = "Camera";
constexpr const char* kMenuMap = "startmenu";
constexpr const char* kLevelMap = "world";

// Declares zone "main" with region "main" whose map is `mapFile`.
void SetUpZone(iPcZoneManager* zoneManager, const char* mapFile) {
  // Only describes which map belongs to the region. The map is needed once a camera is pointed at
  // a start position: LoadMenuA does that itself, while for the level it is left to CreatePlayer,
  // whose entity owns the camera.
  iCelZone* zone = zoneManager->CreateZone(kZoneName);
  iCelRegion* region = zoneManager->CreateRegion(kRegionName);
  zone->LinkRegion(region);
  iCelMapFile* map = region->CreateMapFile();
  map->SetPath(kLevelDir);
  map->SetFile(mapFile);
}

}  // namespace

bool MainApp::LoadLevel() {
  if (!levelSoundsLoaded) LoadGameSounds(object_reg, GameSoundSet::Level);
  levelSoundsLoaded = true;
  // PreProcessFrame compares this entity name, and "menu" in LoadMenuA, with the status to detect
  // a requested change of world, so the names must stay in step with it.
  levelEntity = physicalLayer->CreateEntity(
      "level", behaviourLayer, "level_behave", "pczonemanager", "pcregion", "pcproperties",
      "pctooltip", "pctimer", static_cast<const char*>(nullptr));
  if (!levelEntity) return ReportError("Error creating level entity!");

  csRef<iPcZoneManager> zoneManager(celQueryPropertyClassEntity<iPcZoneManager>(levelEntity));
  SetUpZone(zoneManager, kLevelMap);

  csRef<iPcRegion> region(celQueryPropertyClassEntity<iPcRegion>(levelEntity));
  region->SetWorldFile(kLevelDir, kLevelMap);
  region->SetRegionName(kRegionName);

  // The member and the property must agree. PreProcessFrame copies the property back into the
  // member each frame, and a status that matches the entity's name means no change is pending. It
  // is also set before ShowControls, which picks the pad's keys by it.
  status = STATUS_LEVEL;
  csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(levelEntity));
  // Every level starts from zero; PreProcessFrame reads this property for the score table before
  // it removes the entity.
  properties->SetProperty("score", 0L);
  properties->SetProperty("status", static_cast<long>(status));

  char text[32];
  std::snprintf(text, sizeof(text), "KILLS %d", 0);
  csRef<iPcTooltip> tooltip(celQueryPropertyClassEntity<iPcTooltip>(levelEntity));
  tooltip->SetBackgroundColor(-1, -1, -1);
  tooltip->SetTextColor(0, 0, 0);
  tooltip->SetText(text);
  tooltip->Show(kScoreX, kScoreY);
  ShowControls();
  return true;
}

bool MainApp::LoadMenuA() {
  levelEntity = physicalLayer->CreateEntity("menu", behaviourLayer, "level_behave", "pczonemanager",
                                            "pcregion", "pcdefaultcamera", "pcproperties",
                                            "pctimer", static_cast<const char*>(nullptr));
  if (!levelEntity) return ReportError("Error creating level entity!");

  csRef<iPcZoneManager> zoneManager(celQueryPropertyClassEntity<iPcZoneManager>(levelEntity));
  SetUpZone(zoneManager, kMenuMap);

  csRef<iPcRegion> region(celQueryPropertyClassEntity<iPcRegion>(levelEntity));
  region->SetWorldFile(kLevelDir, kMenuMap);
  region->SetRegionName(kRegionName);

  csRef<iPcCamera> camera(celQueryPropertyClassEntity<iPcCamera>(levelEntity));
  camera->SetZoneManager(zoneManager, true, kRegionName, kStartName);
  // Returns before "status" is written, so a menu that failed here is recognised in
  // PreProcessFrame by the missing property.
  if (zoneManager->PointCamera("menu", kRegionName, kStartName) != CEL_ZONEERROR_OK)
    return ReportError("Can't find region or start position in region!");

  status = STATUS_MENU;
  csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(levelEntity));
  properties->SetProperty("status", static_cast<long>(status));
  // Comes after the camera is pointed and the status set, because it looks up the menu's help
  // lines by name and gives the pad's start button its menu meaning.
  ShowControls();
  return true;
}
