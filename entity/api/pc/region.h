#pragma once

#include "entity/api/propclass.h"

struct iSector;

// "pcregion": the region settings of a world entity; serves sector lookups.
struct iPcRegion : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcRegion, iCelPropertyClass, 0, 0, 1)
  virtual void SetWorldFile(const char* path, const char* file) = 0;
  virtual const char* GetWorldDir() const = 0;
  virtual const char* GetWorldFile() const = 0;
  virtual void SetRegionName(const char* name) = 0;
  virtual const char* GetRegionName() const = 0;
  // The sector of that name in the loaded world, or null.
  virtual iSector* FindSector(const char* name) = 0;
};
