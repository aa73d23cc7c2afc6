/*
 * Registers factories for the 3D renderer, font server and image I/O in the plug-in catalogue;
 * each lambda ignores its registry argument and builds its object only when called.
 */
#include "engine/render/render_plugins.h"

#include "engine/api/builtin_plugins.h"
#include "engine/api/plugin.h"

void csRegisterGraphicsPlugins() {
  csPluginCatalogue::Add(kGraphics3DClassId,
                         [](iObjectRegistry*) { return csPtr<iBase>(csCreateGraphics3D()); });
  csPluginCatalogue::Add(kFontServerClassId,
                         [](iObjectRegistry*) { return csPtr<iBase>(csCreateFontServer()); });
  csPluginCatalogue::Add(kImageIOClassId,
                         [](iObjectRegistry*) { return csPtr<iBase>(csCreateImageIO()); });
}
