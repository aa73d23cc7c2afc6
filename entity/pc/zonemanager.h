// "pczonemanager": zones, regions and their map files. A region's maps are
// loaded into an engine region the first time a camera is pointed into it;
// the map's entities and behaviours come with them. Everything loaded is
// unloaded with the entity.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/api/loader.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "entity/api/pc/zonemanager.h"
#include "entity/core/map_entities.h"
#include "entity/pc/camera_zone.h"
#include "entity/pc/pc_common.h"

class celPcZoneManager : public celPcCommon<celPcZoneManager, iPcZoneManager>,
                         public kelvox::entity::ZoneStarts {
 public:
  explicit celPcZoneManager(iObjectRegistry* reg) : celPcCommon(reg) {}
  ~celPcZoneManager() override { Detach(); }

  const char* GetName() const override { return "pczonemanager"; }
  iCelZone* CreateZone(const char* name) override;
  iCelRegion* CreateRegion(const char* name) override;
  iCelZone* FindZone(const char* name) override;
  iCelRegion* FindRegion(const char* name) override;
  int PointCamera(const char* entity, const char* region, const char* start) override;
  bool ActivateRegion(iCelRegion* region) override;
  iCelRegion* GetLastActivatedRegion() override { return lastActivated; }
  // Unloads every region: map entities, behaviours, sectors and meshes.
  void Detach() override;

  int FindStart(const char* region, const char* start, iCameraPosition*& out) override;
  iRegion* GetEngineRegion(iCelRegion* region) override;

 private:
  struct MapFile : iCelMapFile {
    void SetPath(const char* p) override { path = p ? p : ""; }
    void SetFile(const char* f) override { file = f ? f : ""; }
    const char* GetPath() const override { return path.c_str(); }
    const char* GetFile() const override { return file.c_str(); }
    std::string path, file;
  };
  struct Region : iCelRegion {
    explicit Region(const char* n) : name(n ? n : "") {}
    const char* GetName() const override { return name.c_str(); }
    iCelMapFile* CreateMapFile() override {
      maps.push_back(std::make_unique<MapFile>());
      return maps.back().get();
    }
    bool IsLoaded() const override { return engineRegion.IsValid(); }
    std::string name;
    std::vector<std::unique_ptr<MapFile>> maps;
    csWeakRef<iRegion> engineRegion;  // the engine owns it
    bool failed = false;              // a map could not be loaded; not tried again
    std::vector<std::unique_ptr<celMapEntities>> mapEntities;
  };
  struct Zone : iCelZone {
    explicit Zone(const char* n) : name(n ? n : "") {}
    const char* GetName() const override { return name.c_str(); }
    void LinkRegion(iCelRegion* r) override { regions.push_back(r); }
    std::string name;
    std::vector<iCelRegion*> regions;
  };

  Region* Own(iCelRegion* region) const;
  bool LoadMap(Region& region, const MapFile& map);
  void Unload(Region& region);
  // Moves the entity's camera, and its mesh if it has one, to `start`.
  void Place(iCelEntity* entity, iCameraPosition* start);
  std::string FreeEngineRegionName(const std::string& wanted);
  void Report(const std::string& text);

  csRef<iEngine> engine;
  csRef<iLoader> loader;
  csRef<iVFS> vfs;
  std::vector<std::unique_ptr<Zone>> zones;
  std::vector<std::unique_ptr<Region>> regions;
  Region* lastActivated = nullptr;
};
