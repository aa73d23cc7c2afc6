/*
 * Registers csEngine in the plugin catalogue; each call of the factory creates a new engine.
 */
#include "engine/api/builtin_plugins.h"
#include "engine/api/plugin.h"
#include "engine/scene/engine.h"

void csRegisterEnginePlugin() {
  csPluginCatalogue::Add("crystalspace.engine.3d",
                         [](iObjectRegistry*) { return csPtr<iBase>(new csEngine); });
}
