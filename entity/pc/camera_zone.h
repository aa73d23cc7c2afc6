// How a camera and the zone manager it draws from reach each other: each
// sees only the other's side of this seam, never its class.
#pragma once

#include "engine/api/scene.h"
#include "entity/api/pc/zonemanager.h"

namespace kelvox::entity {

// The zone manager, as cameras and regions see it.
class ZoneStarts {
 public:
  // Loads `region` if needed and finds its start position `start` (the
  // first one when null). CEL_ZONEERROR_OK with `out` set, or the reason.
  virtual int FindStart(const char* region, const char* start, iCameraPosition*& out) = 0;
  // The engine region a loaded region lives in; null before loading.
  virtual iRegion* GetEngineRegion(iCelRegion* region) = 0;

 protected:
  ~ZoneStarts() = default;
};

// A camera, as the zone manager sees it.
class CameraPlacement {
 public:
  // Puts the camera at a start position.
  virtual void PlaceAt(iCameraPosition* start) = 0;

 protected:
  ~CameraPlacement() = default;
};

}  // namespace kelvox::entity
