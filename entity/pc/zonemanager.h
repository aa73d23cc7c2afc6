// "pczonemanager": zones, regions and their map files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "entity/api/pc/zonemanager.h"
#include "entity/pc/pc_common.h"

class celPcZoneManager : public celPcCommon<celPcZoneManager, iPcZoneManager> {
 public:
  explicit celPcZoneManager(iObjectRegistry* reg) : celPcCommon(reg) {}

  const char* GetName() const override { return "pczonemanager"; }
  iCelZone* CreateZone(const char* name) override;
  iCelRegion* CreateRegion(const char* name) override;
  iCelZone* FindZone(const char* name) override;
  iCelRegion* FindRegion(const char* name) override;
  int PointCamera(const char* entity, const char* region, const char* start) override;
  bool ActivateRegion(iCelRegion* region) override;
  iCelRegion* GetLastActivatedRegion() override { return nullptr; }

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
    bool IsLoaded() const override { return false; }
    std::string name;
    std::vector<std::unique_ptr<MapFile>> maps;
  };
  struct Zone : iCelZone {
    explicit Zone(const char* n) : name(n ? n : "") {}
    const char* GetName() const override { return name.c_str(); }
    void LinkRegion(iCelRegion* r) override { regions.push_back(r); }
    std::string name;
    std::vector<iCelRegion*> regions;
  };
  std::vector<std::unique_ptr<Zone>> zones;
  std::vector<std::unique_ptr<Region>> regions;
};
