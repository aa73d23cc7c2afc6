// Fuzzes the map loader: arbitrary bytes as a map file, loaded with the
// null video driver into a region that is removed again. The data set beside
// the map holds a texture, a height map and a model, so that maps which name
// them get past the file look-ups into the builders. Whatever follows a line
// "@@gltf@@" in the input becomes the model meshes/fuzz.gltf, so the glTF
// reader is fuzzed through maps that name it.
//
//   map_loader_fuzz -max_total_time=60 [corpus dir]
#include <cstddef>
#include <cstdint>
#include <string>

// The fuzzer brings its own data set; the game's is never read.
#ifndef KELVOX_DATA_DIR
#define KELVOX_DATA_DIR ""
#endif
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

constexpr const char* kModelMarker = "\n@@gltf@@\n";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzWorld& w = World();
  std::string input(reinterpret_cast<const char*>(bytes), size);
  size_t marker = input.find(kModelMarker);
  std::string model;
  if (marker != std::string::npos) {
    model = input.substr(marker + std::string(kModelMarker).size());
    input.resize(marker);
  }
  w.data.Write("level/fuzz", input);
  w.data.Write("level/meshes/fuzz.gltf", model);
  iEngine* engine = w.window->engine;
  iRegion* region = engine->CreateRegion("fuzz");
  csIgnoredMapElements entityPart{"entity", "behaviour"};
  w.window->loader->LoadMapFile("/this/level/fuzz", region, &entityPart);
  engine->RemoveRegion(region);
  // Nothing of the map may stay behind.
  if (engine->GetSectorCount() || engine->GetMeshCount() || engine->GetRegionCount())
    __builtin_trap();
  w.window->env.log->records.clear();
  return 0;
}
