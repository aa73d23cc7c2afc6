/*
 * Keeps a process-wide catalogue of plugin factories by class ID, and a manager that creates
 * plugins from it, initialises them and holds a reference to each one that loads. Hiding an ID
 * makes Has and Create treat it as absent while its factory stays in place, so RestoreAll can
 * bring it back.
 */
#include <map>
#include <set>
#include <vector>

#include "engine/api/plugin.h"

namespace {

// A static inside the function is built on first use, so Add works even during the start-up of
// other static objects.
std::map<std::string, csPluginCatalogue::Factory>& Factories() {
  static std::map<std::string, csPluginCatalogue::Factory> factories;
  return factories;
}

std::set<std::string>& Hidden() {
  static std::set<std::string> hidden;
  return hidden;
}

class PluginManager : public scfImplementation<PluginManager, iPluginManager> {
 public:
  explicit PluginManager(iObjectRegistry* reg) : registry(reg) {}
  ~PluginManager() override { Clear(); }

  // Each call creates a new instance, even if the class is already loaded; QueryPlugin is the way
  // to find an existing one.
  csPtr<iBase> LoadPlugin(const char* classId) override {
    if (!classId) return csPtr<iBase>(nullptr);
    csRef<iBase> plugin(csPluginCatalogue::Create(classId, registry));
    if (!plugin) return csPtr<iBase>(nullptr);
    if (csRef<iComponent> component = scfQueryInterface<iComponent>(plugin)) {
      // A plugin that fails to initialise never enters the loaded list, and the local references
      // release it on return.
      if (!component->Initialize(registry)) return csPtr<iBase>(nullptr);
    }
    loaded.push_back({classId, plugin});
    // csPtr hands over a reference without adding one, so the caller's is added here, beside the
    // one the list holds.
    plugin->IncRef();
    return csPtr<iBase>(plugin);
  }

  iBase* QueryPlugin(const char* classId) override {
    for (auto& entry : loaded)
      if (entry.classId == classId) return entry.plugin;
    return nullptr;
  }

  void Clear() override {
    while (!loaded.empty()) loaded.pop_back();
  }

 private:
  struct Entry {
    std::string classId;
    csRef<iBase> plugin;
  };
  iObjectRegistry* registry;  // owns this manager
  std::vector<Entry> loaded;
};

}  // namespace

namespace csPluginCatalogue {

void Add(const std::string& classId, Factory factory) { Factories()[classId] = std::move(factory); }

bool Has(const std::string& classId) {
  return Factories().count(classId) && !Hidden().count(classId);
}

void Hide(const std::string& classId) { Hidden().insert(classId); }

void RestoreAll() { Hidden().clear(); }

csPtr<iBase> Create(const std::string& classId, iObjectRegistry* reg) {
  // Checking first also keeps operator[] from inserting an empty factory for an unknown ID.
  if (!Has(classId)) return csPtr<iBase>(nullptr);
  return Factories()[classId](reg);
}

}  // namespace csPluginCatalogue

csPtr<iPluginManager> csCreatePluginManager(iObjectRegistry* reg) {
  return csPtr<iPluginManager>(new PluginManager(reg));
}
