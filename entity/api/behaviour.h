// Behaviours and behaviour layers: the objects that receive an entity's messages.
#pragma once

#include <cstdarg>

#include "entity/api/data.h"

struct iCelEntity;
struct iCelPropertyClass;
struct iCelBlLayer;

struct iCelBehaviour : public virtual iBase {
  SCF_INTERFACE(iCelBehaviour, 0, 0, 3)
  virtual const char* GetName() const = 0;
  virtual iCelBlLayer* GetBehaviourLayer() const = 0;
  // Delivers a message by name; true when the behaviour handled it.
  virtual bool SendMessage(const char* msg_id, iCelPropertyClass* pc, celData& ret,
                           iCelParameterBlock* params, ...) = 0;
  virtual bool SendMessageV(const char* msg_id, iCelPropertyClass* pc, celData& ret,
                            iCelParameterBlock* params, va_list arg) = 0;
  virtual void* GetInternalObject() = 0;
};

struct iCelBlLayer : public virtual iBase {
  SCF_INTERFACE(iCelBlLayer, 0, 0, 1)
  virtual const char* GetName() const = 0;
  // Makes the behaviour `name` for `entity` and attaches it to the entity,
  // which becomes its only owner. Null for an unknown name.
  virtual iCelBehaviour* CreateBehaviour(iCelEntity* entity, const char* name) = 0;
};
