// "pcdefaultcamera": the camera of a world or of the player.
#pragma once

#include "entity/api/pc/camera.h"
#include "entity/pc/pc_common.h"

class celPcDefaultCamera : public celPcCommon<celPcDefaultCamera, iPcDefaultCamera> {
 public:
  explicit celPcDefaultCamera(iObjectRegistry* reg) : celPcCommon(reg) {}

  const char* GetName() const override { return "pcdefaultcamera"; }
  bool SetZoneManager(iPcZoneManager* zonemgr, bool point, const char* region,
                      const char* start) override;
  void SetMode(CameraMode m) override { mode = m; }
  CameraMode GetMode() const override { return mode; }
  void NextMode() override { mode = static_cast<CameraMode>((mode + 1) % camera_mode_count); }
  void DumpState(nlohmann::json& entity) override;

 private:
  iPcZoneManager* zoneManager = nullptr;  // a sibling or the world's; not owned
  CameraMode mode = thirdperson;
};
