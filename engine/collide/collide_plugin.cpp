/*
 * Catalogues a factory that makes a fresh collide system, leaving the registry to Initialize.
 */
#include "engine/api/builtin_plugins.h"
#include "engine/api/plugin.h"
#include "engine/collide/collide_system.h"

void csRegisterCollidePlugin() {
  csPluginCatalogue::Add("crystalspace.collisiondetection.opcode",
                         [](iObjectRegistry*) { return csPtr<iBase>(new csCollideSystem); });
}
