#pragma once

#include "engine/api/math.h"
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
  // Where the eye is after the last frame, and the canvas pixel (top-left
  // origin) a world point is seen at from there. False for a point behind
  // the eye. Both work with every video driver.
  virtual csVector3 GetEyePosition() const = 0;
  virtual bool WorldToScreen(const csVector3& world, float& x, float& y) = 0;
  // Shakes the eye by up to `amplitude` units, dying away over `seconds`.
  virtual void Shake(float amplitude, float seconds) = 0;
};
