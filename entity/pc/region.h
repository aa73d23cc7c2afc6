// "pcregion": region settings of a world entity.
#pragma once

#include <string>

#include "entity/api/pc/region.h"
#include "entity/pc/pc_common.h"

// Holds the world directory, world file and region name of an entity; setting them loads nothing.
// FindSector uses the region name to search that region before the whole engine, so set it first.
class celPcRegion : public celPcCommon<celPcRegion, iPcRegion> {
 public:
  explicit celPcRegion(iObjectRegistry* reg) : celPcCommon(reg) {}

  const char* GetName() const override { return "pcregion"; }
  // Null is stored as an empty string, so the getters never return null.
  void SetWorldFile(const char* path, const char* file) override {
    worldDir = path ? path : "";
    worldFile = file ? file : "";
  }
  const char* GetWorldDir() const override { return worldDir.c_str(); }
  const char* GetWorldFile() const override { return worldFile.c_str(); }
  void SetRegionName(const char* name) override { regionName = name ? name : ""; }
  const char* GetRegionName() const override { return regionName.c_str(); }
  iSector* FindSector(const char* name) override;

 private:
  std::string worldDir, worldFile, regionName;
};
