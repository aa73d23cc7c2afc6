#pragma once

#include "engine/api/clock.h"
#include "entity/api/propclass.h"

struct iCelBlLayer;

// "pcspawn": creates entities of its types on a timer and sends
// "pcspawn_newentity" to its own behaviour after each.
struct iPcSpawn : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcSpawn, iCelPropertyClass, 0, 0, 1)
  // Adds a type; the variable arguments are property class names ended by
  // a null name. `msgId` (may be null) is sent to each new entity.
  virtual void AddEntityType(float chance, const char* name, iCelBlLayer* bl, const char* behaviour,
                             const char* msgId, iCelParameterBlock* params, ...) = 0;
  virtual void ClearEntityList() = 0;
  virtual void SetTiming(bool repeat, bool random, csTicks minDelay, csTicks maxDelay) = 0;
  virtual void ResetTiming() = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  // Stops spawning after `number` entities.
  virtual void InhibitCount(int number) = 0;
  virtual int GetSpawnedCount() const = 0;
};
