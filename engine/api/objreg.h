// The object registry: the engine's services, found by tag or by interface.
#pragma once

#include "engine/api/ref.h"

struct iObjectRegistry : public virtual iBase {
  SCF_INTERFACE(iObjectRegistry, 2, 0, 0)
  // Registers `obj` under `tag` (may be null). False when the tag is taken.
  virtual bool Register(iBase* obj, const char* tag = nullptr) = 0;
  virtual void Unregister(iBase* obj, const char* tag = nullptr) = 0;
  // The object registered under `tag`, borrowed; null when there is none.
  virtual iBase* Get(const char* tag) = 0;
  // The most recently registered object that offers the interface, borrowed.
  virtual iBase* Get(scfInterfaceID id, scfInterfaceVersion version) = 0;
  // Releases every object, newest first.
  virtual void Clear() = 0;
};

csPtr<iObjectRegistry> csCreateObjectRegistry();

template <class T>
csPtr<T> csQueryRegistry(iObjectRegistry* reg) {
  if (!reg) return csPtr<T>(nullptr);
  return scfQueryInterface<T>(reg->Get(T::InterfaceID(), T::InterfaceVersion()));
}

template <class T>
csPtr<T> csQueryRegistryTagInterface(iObjectRegistry* reg, const char* tag) {
  if (!reg) return csPtr<T>(nullptr);
  return scfQueryInterface<T>(reg->Get(tag));
}
