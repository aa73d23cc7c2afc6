// "pcspawn": makes entities on a timer.
#pragma once

#include "entity/api/pc/spawn.h"
#include "entity/pc/pc_common.h"

class celPcSpawn : public celPcCommon<celPcSpawn, iPcSpawn> {
 public:
  explicit celPcSpawn(iObjectRegistry* reg) : celPcCommon(reg) {}

  const char* GetName() const override { return "pcspawn"; }
  void AddEntityType(float, const char*, iCelBlLayer*, const char*, const char*,
                     iCelParameterBlock*, ...) override {}
  void ClearEntityList() override {}
  void SetTiming(bool, bool, csTicks, csTicks) override {}
  void ResetTiming() override {}
  void SetEnabled(bool e) override { enabled = e; }
  bool IsEnabled() const override { return enabled; }
  void InhibitCount(int) override {}
  int GetSpawnedCount() const override { return 0; }

 private:
  bool enabled = true;
};
