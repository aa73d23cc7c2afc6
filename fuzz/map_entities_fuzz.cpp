// Fuzzes the entity part of a map: arbitrary bytes read by the entity
// layer's reader (the <behaviour> and <entity> sections), with every
// property class factory, the XML behaviour layer and the null video driver.
// Two frames then run, so that what was made also lives; unloading must take
// away every entity the map made. Seeded with the data set's maps; the data
// set is mounted so that what they name is there.
//
//   map_entities_fuzz -max_total_time=60 fuzz/corpus/map_entities_fuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/api/appframework.h"
#include "engine/api/event.h"
#include "engine/api/graphics.h"
#include "engine/api/image.h"
#include "engine/api/loader.h"
#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "entity/api/pl.h"
#include "entity/core/map_entities.h"
#include "tests/support/frame_steps.h"

#ifndef KELVOX_DATA_DIR
#define KELVOX_DATA_DIR ""
#endif

namespace {

constexpr const char* kFile = "/this/level/fuzz";
constexpr int kFramesPerInput = 2;

constexpr const char* kFactories[] = {
    "cel.pcfactory.zonemanager",    "cel.pcfactory.solid",     "cel.pcfactory.colldet",
    "cel.pcfactory.defaultcamera",  "cel.pcfactory.mesh",      "cel.pcfactory.linmove",
    "cel.pcfactory.pccommandinput", "cel.pcfactory.actormove", "cel.pcfactory.properties",
    "cel.pcfactory.timer",          "cel.pcfactory.spawn",     "cel.pcfactory.region",
    "cel.pcfactory.tooltip",        "cel.pcfactory.billboard"};

// Reports are kept quiet: the fuzzer makes millions.
class Silence : public scfImplementation<Silence, iReporterListener> {
 public:
  void Report(int, const char*, const char*) override {}
};

struct Environment {
  Environment() {
    const char* argv[] = {"fuzz", "--video=null", "--fixed-step=16", "--data-dir=" KELVOX_DATA_DIR,
                          nullptr};
    std::string error;
    reg = csInitializer::CreateEnvironment(KELVOX_DATA_DIR[0] ? 4 : 3, argv, error);
    if (!reg) std::abort();
    celInitializer::RequestPlugins(
        reg, CS_REQUEST_PLUGIN("crystalspace.utilities.reporter", iReporter),
        CS_REQUEST_PLUGIN("crystalspace.kernel.vfs", iVFS),
        CS_REQUEST_PLUGIN("crystalspace.graphics3d.opengl", iGraphics3D),
        CS_REQUEST_PLUGIN("crystalspace.font.server.default", iFontServer),
        CS_REQUEST_PLUGIN("crystalspace.graphic.image.io.multiplexer", iImageIO),
        CS_REQUEST_PLUGIN("crystalspace.engine.3d", iEngine),
        CS_REQUEST_PLUGIN("crystalspace.level.loader", iLoader),
        CS_REQUEST_PLUGIN("cel.physicallayer", iCelPlLayer), CS_REQUEST_END);
    if (csRef<iReporter> reporter = csQueryRegistry<iReporter>(reg))
      reporter->AddListener(csRef<Silence>(csPtr<Silence>(new Silence)));
    pl = csQueryRegistry<iCelPlLayer>(reg);
    if (!pl) __builtin_trap();
    for (const char* id : kFactories)
      if (!pl->LoadPropertyClassFactory(id)) __builtin_trap();
    csRef<iCelBlLayer> xml(csLoadPlugin<iCelBlLayer>(reg, "cel.behaviourlayer.xml"));
    if (!xml) __builtin_trap();
    reg->Register(xml, "blxml");
    pl->RegisterBehaviourLayer(xml);
  }
  iObjectRegistry* reg = nullptr;
  csRef<iCelPlLayer> pl;
};

Environment& Env() {
  static Environment env;  // never destroyed: libFuzzer exits from inside the loop
  return env;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Environment& env = Env();
  {
    celMapEntities map(env.reg, env.pl);
    map.Load(kFile, reinterpret_cast<const char*>(bytes), size);
    if (env.pl->GetEntityCount() < map.GetEntityCount()) __builtin_trap();
    for (int i = 0; i < kFramesPerInput; ++i) RunOneFrame(env.reg);
    map.Unload();
    if (map.GetEntityCount() != 0) __builtin_trap();
  }
  // What the map's entities spawned is not the map's; the next input starts
  // from nothing.
  env.pl->RemoveEntities();
  RunOneFrame(env.reg);
  if (env.pl->GetEntityCount() != 0) __builtin_trap();
  return 0;
}
