// Property classes: the components an entity is made of.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "entity/api/data.h"

struct iCelEntity;

struct iCelPropertyClass : public virtual iBase {
  SCF_INTERFACE(iCelPropertyClass, 0, 0, 3)
  // The factory name, such as "pctimer".
  virtual const char* GetName() const = 0;
  virtual iCelEntity* GetEntity() = 0;
  virtual void SetEntity(iCelEntity* entity) = 0;
  // Called when the entity is removed: release what ties the property class
  // to the world (callbacks, meshes, listeners) before it is destroyed.
  virtual void Detach() = 0;
  // Adds this property class's part of the entity's state to a dump.
  virtual void DumpState(nlohmann::json& entity) = 0;
  // Sets a setting by name, as map files do. False when the name is not a
  // setting of this property class or the value has the wrong type.
  virtual bool SetPropertyValue(const char* name, const celData& value) = 0;
};

struct iCelPropertyClassFactory : public virtual iBase {
  SCF_INTERFACE(iCelPropertyClassFactory, 0, 0, 1)
  virtual const char* GetName() const = 0;
  virtual csPtr<iCelPropertyClass> CreatePropertyClass() = 0;
};
