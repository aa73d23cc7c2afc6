/*
 * Offers map and sound loading as one plugin: a factory goes into the plugin catalogue, and the
 * object it makes passes each call on to a free function together with the registry it was given.
 * Initialize has to run before either load call.
 */
#include "engine/api/builtin_plugins.h"
#include "engine/api/loader.h"
#include "engine/api/plugin.h"
#include "engine/loader/map_loader.h"

// Sound files are read by the sound module.
iSndSysWrapper* csLoadSoundWrapper(iObjectRegistry* reg, const char* name, const char* file,
                                   int mode3d);

namespace {

class Loader : public scfImplementation<Loader, iLoader, iComponent> {
 public:
  bool Initialize(iObjectRegistry* reg) override {
    registry = reg;
    return true;
  }
  iSndSysWrapper* LoadSoundWrapper(const char* name, const char* file, int mode3d) override {
    return csLoadSoundWrapper(registry, name, file, mode3d);
  }
  bool LoadMapFile(const char* vfsPath, iRegion* region, iMapElementHandler* others) override {
    return csLoadMapFile(registry, vfsPath, region, others);
  }

 private:
  // Null until Initialize stores it; both load calls hand it on unchecked.
  iObjectRegistry* registry = nullptr;
};

}  // namespace

void csRegisterLoaderPlugin() {
  csPluginCatalogue::Add("crystalspace.level.loader",
                         [](iObjectRegistry*) { return csPtr<iBase>(new Loader); });
}
