// Plug-ins: every service is built into the program and made by class id.
#pragma once

#include <functional>
#include <string>

#include "engine/api/objreg.h"

// A plug-in that needs the registry to set itself up.
struct iComponent : public virtual iBase {
  SCF_INTERFACE(iComponent, 1, 0, 0)
  virtual bool Initialize(iObjectRegistry* object_reg) = 0;
};

struct iPluginManager : public virtual iBase {
  SCF_INTERFACE(iPluginManager, 2, 0, 0)
  // Makes and initialises the plug-in `classId`. Null when the id is unknown
  // or the plug-in fails to initialise.
  virtual csPtr<iBase> LoadPlugin(const char* classId) = 0;
  // The plug-in `classId` already loaded by this manager, borrowed.
  virtual iBase* QueryPlugin(const char* classId) = 0;
  // Releases every loaded plug-in, newest first.
  virtual void Clear() = 0;
};

// The table of built-in plug-ins, by class id.
namespace csPluginCatalogue {
using Factory = std::function<csPtr<iBase>(iObjectRegistry*)>;
void Add(const std::string& classId, Factory factory);
bool Has(const std::string& classId);
// Makes `classId` unknown, as if its plug-in were missing from the
// installation, until Restore. Lets tests walk the start-up failure paths.
void Hide(const std::string& classId);
void RestoreAll();
csPtr<iBase> Create(const std::string& classId, iObjectRegistry* reg);
}  // namespace csPluginCatalogue

csPtr<iPluginManager> csCreatePluginManager(iObjectRegistry* reg);

template <class T>
csPtr<T> csLoadPlugin(iPluginManager* mgr, const char* classId) {
  if (!mgr) return csPtr<T>(nullptr);
  csRef<iBase> plugin(mgr->LoadPlugin(classId));
  return scfQueryInterface<T>(plugin);
}

template <class T>
csPtr<T> csLoadPlugin(iObjectRegistry* reg, const char* classId) {
  csRef<iPluginManager> mgr(csQueryRegistry<iPluginManager>(reg));
  return csLoadPlugin<T>(mgr, classId);
}
