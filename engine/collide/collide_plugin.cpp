#include "engine/api/builtin_plugins.h"
#include "engine/api/collide.h"
#include "engine/api/plugin.h"

namespace {

class CollideSystem : public scfImplementation<CollideSystem, iCollideSystem> {};

}  // namespace

void csRegisterCollidePlugin() {
  csPluginCatalogue::Add("crystalspace.collisiondetection.opcode",
                         [](iObjectRegistry*) { return csPtr<iBase>(new CollideSystem); });
}
