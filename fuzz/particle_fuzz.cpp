// Fuzzes particle files: arbitrary bytes loaded as a particle file of a
// scratch data set (which holds a texture, so that systems naming it get
// past the look-up into the image reader), then every factory it defines is
// run for a while with a moving emitter, shown, hidden and shown again, and
// its render geometry built. A refused file must name itself in every
// error; a loaded one may never pass its cap, lose a particle to NaN, or
// hand the renderer geometry that does not match its particles.
//
//   particle_fuzz -max_total_time=300 -dict=fuzz/particle_fuzz.dict CORPUS SEEDS
//
// SEEDS: a directory with copies of the game's four particle files
// (data/model/fire, explosion, bigexplosion, acid).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

// The fuzzer brings its own data set; the game's is never read.
#ifndef KELVOX_DATA_DIR
#define KELVOX_DATA_DIR ""
#endif
#include "engine/api/particles.h"
#include "engine/scene/render_mesh.h"
#include "tests/engine/loader_env.h"

namespace {

constexpr const char* kFile = "/this/model/fuzz";
constexpr int kFrames = 12;
constexpr csTicks kStepMs = 40;  // long steps: more emitted, more dying
constexpr size_t kMostParticles = 4096;

struct FuzzWorld {
  FuzzWorld() {
    data.WritePng("model/particles/soft.png", 8, 8, [](int x, int y) { return (x * y * 4) & 255; });
    window = std::make_unique<SceneWindow>(64, 64, "null", data.Dir());
    sector = window->engine->CreateSector("Scene");
  }
  TempDataSet data;
  std::unique_ptr<SceneWindow> window;
  iSector* sector = nullptr;
};

FuzzWorld& World() {
  static FuzzWorld world;
  return world;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Finite(const csVector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void Run(FuzzWorld& w, iParticleSystemFactory* factory) {
  iEngine* engine = w.window->engine;
  csRef<iMeshObject> object(factory->NewInstance());
  csRef<iParticleSystemState> state = scfQueryInterface<iParticleSystemState>(object);
  Check(state.IsValid() && state->GetMaxParticles() <= kMostParticles);
  csRef<iMeshWrapper> mesh(engine->CreateMeshWrapper(object, "fuzz", w.sector));
  csTicks now = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    mesh->GetMovable()->SetPosition(csVector3(0.5f * frame, 0, -0.25f * frame));
    if (frame == kFrames / 2) {
      mesh->SetHidden(true);
      Check(state->GetParticleCount() == 0);
      mesh->SetHidden(false);
    }
    engine->AdvanceParticles(now += kStepMs);
    const size_t count = state->GetParticleCount();
    Check(count <= state->GetMaxParticles());
    for (size_t i = 0; i < count; ++i) Check(Finite(state->GetParticlePosition(i)));
    const std::vector<csRenderMesh>& pieces = object->GetRenderMeshes();
    Check(pieces.size() == 1 && pieces[0].vertices.size() == 4 * count &&
          pieces[0].indices.size() == 6 * count);
    for (uint32_t index : pieces[0].indices) Check(index < pieces[0].vertices.size());
    for (const csRenderVertex& v : pieces[0].vertices)
      Check(Finite(v.position) && Finite(v.normal) && std::isfinite(v.color.alpha));
    csBox3 box = object->GetObjectBoundingBox();
    Check(count == 0 || (!box.Empty() && Finite(box.Min()) && Finite(box.Max())));
  }
  engine->RemoveMesh(mesh);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzWorld& w = World();
  w.data.Write("model/fuzz", std::string(reinterpret_cast<const char*>(bytes), size));
  csReportLog& log = *w.window->env.log;
  log.records.clear();
  csRef<iParticleFile> file(csLoadParticleFile(w.window->env.reg, kFile));
  for (const csReportRecord& r : log.records)
    if (r.msgId == kParticleMsgId) Check(r.text.rfind(kFile, 0) == 0);
  if (file) {
    Check(file->GetFactoryCount() > 0);
    for (size_t i = 0; i < file->GetFactoryCount(); ++i) {
      iParticleSystemFactory* factory = file->GetFactory(i);
      Check(file->FindFactory(factory->GetName()) == factory);
      Run(w, factory);
    }
  } else {
    bool reported = false;  // a refusal always says why
    for (const csReportRecord& r : log.records)
      reported =
          reported || (r.msgId == kParticleMsgId && r.severity == CS_REPORTER_SEVERITY_ERROR);
    Check(reported);
  }
  Check(w.window->engine->GetMeshCount() == 0);
  log.records.clear();
  return 0;
}
