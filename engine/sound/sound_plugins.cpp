#include "engine/api/builtin_plugins.h"
#include "engine/api/plugin.h"
#include "engine/api/sound.h"

namespace {

class SoundRenderer : public scfImplementation<SoundRenderer, iSndSysRenderer> {
 public:
  csPtr<iSndSysStream> CreateStream(iSndSysData*, int) override { return csPtr<iSndSysStream>(nullptr); }
  csPtr<iSndSysSource> CreateSource(iSndSysStream*) override { return csPtr<iSndSysSource>(nullptr); }
  bool RemoveSource(iSndSysSource*) override { return false; }
  bool RemoveStream(iSndSysStream*) override { return false; }
};

class SoundLoader : public scfImplementation<SoundLoader, iSndSysLoader> {
 public:
  csPtr<iSndSysData> LoadSound(iDataBuffer*, const char*) override { return csPtr<iSndSysData>(nullptr); }
};

}  // namespace

void csRegisterSoundPlugins() {
  csPluginCatalogue::Add("crystalspace.sndsys.renderer.software",
                         [](iObjectRegistry*) { return csPtr<iBase>(new SoundRenderer); });
  csPluginCatalogue::Add("crystalspace.sndsys.element.loader",
                         [](iObjectRegistry*) { return csPtr<iBase>(new SoundLoader); });
}
