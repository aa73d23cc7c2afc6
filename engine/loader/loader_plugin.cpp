#include "engine/api/builtin_plugins.h"
#include "engine/api/loader.h"
#include "engine/api/plugin.h"

namespace {

class Loader : public scfImplementation<Loader, iLoader> {
 public:
  iSndSysWrapper* LoadSoundWrapper(const char*, const char*, int) override { return nullptr; }
};

}  // namespace

void csRegisterLoaderPlugin() {
  csPluginCatalogue::Add("crystalspace.level.loader",
                         [](iObjectRegistry*) { return csPtr<iBase>(new Loader); });
}
