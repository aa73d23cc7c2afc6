#pragma once

#include "entity/api/propclass.h"

// "pcsolid": marks the entity's mesh as solid for collision detection.
struct iPcSolid : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcSolid, iCelPropertyClass, 0, 0, 1)
  virtual bool IsSolid() const = 0;
};

// "pccolldet": collision detection of an entity against the world.
struct iPcCollisionDetection : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcCollisionDetection, iCelPropertyClass, 0, 0, 1)
  virtual bool IsOnGround() const = 0;
};
