#pragma once

#include "entity/api/propclass.h"

struct iSector;

// Results of iPcZoneManager::PointCamera.
enum {
  CEL_ZONEERROR_OK = 0,
  CEL_ZONEERROR_BADREGION = 1,
  CEL_ZONEERROR_BADSTART = 2,
  CEL_ZONEERROR_LOAD = 3,
  // No entity of that name to point (PointCamera).
  CEL_ZONEERROR_BADENTITY = 4,
};

// One map file of a region: a directory and a file in the VFS.
struct iCelMapFile {
  virtual ~iCelMapFile() = default;
  virtual void SetPath(const char* path) = 0;
  virtual void SetFile(const char* file) = 0;
  virtual const char* GetPath() const = 0;
  virtual const char* GetFile() const = 0;
};

// A region: the set of objects its map files load.
struct iCelRegion {
  virtual ~iCelRegion() = default;
  virtual const char* GetName() const = 0;
  virtual iCelMapFile* CreateMapFile() = 0;
  virtual bool IsLoaded() const = 0;
};

// A zone: regions that are loaded together.
struct iCelZone {
  virtual ~iCelZone() = default;
  virtual const char* GetName() const = 0;
  virtual void LinkRegion(iCelRegion* region) = 0;
};

// "pczonemanager": declares zones, regions and their maps, loads a region's
// map when a camera is first pointed into it, and unloads it with the entity.
struct iPcZoneManager : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcZoneManager, iCelPropertyClass, 0, 0, 1)
  virtual iCelZone* CreateZone(const char* name) = 0;
  virtual iCelRegion* CreateRegion(const char* name) = 0;
  virtual iCelZone* FindZone(const char* name) = 0;
  virtual iCelRegion* FindRegion(const char* name) = 0;
  // Loads the region if needed and places the camera (and mesh) of the
  // entity named `entity` at the start position. CEL_ZONEERROR_OK (0), or
  // the reason it could not.
  virtual int PointCamera(const char* entity, const char* region, const char* start = nullptr) = 0;
  // Loads a region's maps; false with a report when they do not load.
  virtual bool ActivateRegion(iCelRegion* region) = 0;
  virtual iCelRegion* GetLastActivatedRegion() = 0;
};
