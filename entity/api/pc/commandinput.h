#pragma once

#include "entity/api/propclass.h"

// "pccommandinput": a bound key going down sends
// "pccommandinput_<command>1" to the behaviour, going up "..._<command>0".
struct iPcCommandInput : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcCommandInput, iCelPropertyClass, 0, 0, 1)
  // `trigger` is a key name ("up", "a", "return", ...). False when unknown.
  virtual bool Bind(const char* trigger, const char* command) = 0;
  virtual bool RemoveBind(const char* trigger) = 0;
  virtual void RemoveAllBinds() = 0;
  virtual const char* GetBind(const char* trigger) const = 0;
};
