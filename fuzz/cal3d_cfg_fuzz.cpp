// Fuzz target for the .cfg reader of Cal3D models: any bytes either parse
// into a complete model description or fail with an error naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/cal3d/cal3d_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fileName = "/this/model/fuzz.cfg";
  csCal3DConfig cfg;
  std::string error;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (csParseCal3DConfig(text, fileName, cfg, error)) {
    // A success describes a whole model with a usable scale and names.
    if (cfg.skeleton.empty() || cfg.meshes.empty() || !(cfg.scale > 0)) std::abort();
    for (const csCal3DConfig::Animation& a : cfg.animations)
      if (a.name.empty() || a.name != csCal3DAnimationName(a.file)) std::abort();
  } else if (error.compare(0, fileName.size(), fileName) != 0) {
    std::abort();  // every error names the file
  }
  return 0;
}
