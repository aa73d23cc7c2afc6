#pragma once

#include "entity/api/propclass.h"

struct iPcZoneManager;

// "pcdefaultcamera": draws the view of the current world every frame.
struct iPcCamera : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcCamera, iCelPropertyClass, 0, 0, 1)
  // Takes the regions to draw from the zone manager; with `point`, the
  // camera starts at the start position of the region.
  virtual bool SetZoneManager(iPcZoneManager* zonemgr, bool point, const char* region,
                              const char* start = nullptr) = 0;
};

struct iPcDefaultCamera : public virtual iPcCamera {
  SCF_INTERFACE_EXTENDS(iPcDefaultCamera, iPcCamera, 0, 0, 1)
  enum CameraMode { thirdperson = 0, firstperson, farchase, camera_mode_count };
  virtual void SetMode(CameraMode mode) = 0;
  virtual CameraMode GetMode() const = 0;
  // The next mode in the cycle third person, first person, far chase.
  virtual void NextMode() = 0;
};
