#include "engine/render/software_renderer.h"

#include <cstring>
#include <initializer_list>

bool csIsSoftwareRenderer(const char* glRenderer) {
  if (!glRenderer) return true;
  // Mesa's processor rasterisers; "LLVM" alone also appears in the names of
  // graphics cards whose shaders LLVM compiles.
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (std::strstr(glRenderer, name)) return true;
  return false;
}
