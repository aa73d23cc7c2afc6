#include "engine/api/builtin_plugins.h"
#include "engine/api/plugin.h"
#include "engine/api/scene.h"

namespace {

class Engine : public scfImplementation<Engine, iEngine> {
 public:
  iSector* FindSector(const char*) override { return nullptr; }
};

}  // namespace

void csRegisterEnginePlugin() {
  csPluginCatalogue::Add("crystalspace.engine.3d",
                         [](iObjectRegistry*) { return csPtr<iBase>(new Engine); });
}
