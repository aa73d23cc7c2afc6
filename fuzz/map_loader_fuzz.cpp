// Fuzzes the map loader: arbitrary bytes as a map file, loaded with the
// null video driver into a region that is removed again. The data set beside
// the map holds a texture, a height map and a model, so that maps which name
// them get past the file look-ups into the builders.
//
//   map_loader_fuzz -max_total_time=60 [corpus dir]
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/engine/loader_env.h"

namespace {

struct FuzzWorld {
  FuzzWorld() {
    data.WritePng("level/textures/grey.png", 4, 4, [](int, int) { return 128; });
    data.WritePng("level/textures/ramp.png", 9, 9, [](int x, int z) { return (x + z) * 14; });
    data.Write("level/meshes/tri.gltf", TriangleGltf());
    window = std::make_unique<SceneWindow>(64, 64, "null", data.Dir());
  }
  TempDataSet data;
  std::unique_ptr<SceneWindow> window;
};

FuzzWorld& World() {
  static FuzzWorld world;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzWorld& w = World();
  w.data.Write("level/fuzz", std::string(reinterpret_cast<const char*>(bytes), size));
  iEngine* engine = w.window->engine;
  iRegion* region = engine->CreateRegion("fuzz");
  w.window->loader->LoadMapFile("/this/level/fuzz", region);
  engine->RemoveRegion(region);
  // Nothing of the map may stay behind.
  if (engine->GetSectorCount() || engine->GetMeshCount() || engine->GetRegionCount())
    __builtin_trap();
  w.window->env.log->records.clear();
  return 0;
}
