// The entity layer as a whole: its modules' plug-ins registered together.
#include <cstdarg>

#include "engine/api/appframework.h"
#include "entity/api/init.h"
#include "entity/api/pl.h"

void celRegisterPlugins() {
  celRegisterPhysicalLayerPlugins();
  celRegisterXmlBehaviourPlugin();
  celRegisterPropertyClassPlugins();
}

bool celInitializer::RequestPlugins(iObjectRegistry* reg, ...) {
  celRegisterPlugins();
  va_list args;
  va_start(args, reg);
  bool ok = csInitializer::RequestPluginsV(reg, args);
  va_end(args);
  return ok;
}
