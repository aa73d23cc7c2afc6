// The sound plug-ins built into the engine.
#include "engine/api/builtin_plugins.h"
#include "engine/api/plugin.h"
#include "engine/sound/sound_loader.h"
#include "engine/sound/sound_renderer.h"

void csRegisterSoundPlugins() {
  using kelvox::sound::SoundLoader;
  using kelvox::sound::SoundRenderer;
  csPluginCatalogue::Add("crystalspace.sndsys.renderer.software", [](iObjectRegistry*) {
    // The factory ignores the registry it is given: a renderer takes its registry, joins the event
    // queue and starts opening its output only in Initialize, so that has to run before effects
    // can play.
    return csPtr<iBase>(static_cast<iSndSysRenderer*>(new SoundRenderer));
  });
  csPluginCatalogue::Add("crystalspace.sndsys.element.loader", [](iObjectRegistry*) {
    return csPtr<iBase>(static_cast<iSndSysLoader*>(new SoundLoader));
  });
}
