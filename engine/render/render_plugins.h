// Makers of the render module's plug-ins, for the catalogue and for tests
// that need one without going through the plug-in manager.
#pragma once

#include <string>

#include "engine/api/graphics.h"
#include "engine/api/image.h"

inline constexpr const char* kGraphics3DClassId = "crystalspace.graphics3d.opengl";
inline constexpr const char* kFontServerClassId = "crystalspace.font.server.default";

// The directory of the DejaVu fonts the font server loads.
inline constexpr const char* kDefaultFontDir = "/usr/share/fonts/truetype/dejavu/";

csPtr<iGraphics3D> csCreateGraphics3D();
// A font server that looks for its font files in `fontDir` (with a trailing '/').
csPtr<iFontServer> csCreateFontServer(const std::string& fontDir = kDefaultFontDir);
