// Particles: what the effects cost a frame.
//
// Simulation: 100 live systems of the game's four kinds (projectiles and
// acid spits flying, explosions going off again and again), stepped by the
// engine with the null video driver; "budget" is the share of the 16.7 ms
// of a 60 Hz frame it takes by the wall clock, "cpu_budget" by the thread's
// CPU time (goal: at most 0.01).
//
// Drawing: a frame of the level at 1280x720 on the off-screen driver with
// one projectile and four explosions alive in view, against the same frame
// without them, the two in turn; "effects_share" is what the effects add as
// a share of the frame without them by the wall clock, "cpu_effects_share"
// by the CPU time of all the process's threads (steadier on a busy machine;
// goal: at most 0.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_frame.h"
#include "engine/api/appframework.h"
#include "engine/api/particles.h"

namespace {

constexpr csTicks kStepMs = 16;
constexpr double kBudgetSeconds = 1.0 / 60.0;
constexpr int kSystems = 100;
// Explosions go off again this often, each at its own moment, so that
// some are always young and some old.
constexpr csTicks kExplosionCycleMs = 2500;
// The flyers turn back at this distance from where they started.
constexpr float kFlightReach = 8.0f;
constexpr int kWarmUpFrames = 200;
// Seconds each frame benchmark runs for: enough frames to even out noise.
constexpr double kFrameSeconds = 3.0;

struct Effect {
  const char* file;
  const char* factory;
  float speed;  // units a second; 0 for the explosions
};
constexpr Effect kEffects[] = {{"fire", "partSphere", 4.0f},
                               {"explosion", "partExplosion", 0},
                               {"bigexplosion", "partBigExplosion", 0},
                               {"acid", "partAcid", 10.0f}};

// A running effect: its mesh, and where and how it moves.
struct Running {
  csRef<iMeshWrapper> mesh;
  csVector3 from, along;
  float speed = 0;
  csTicks offset = 0;  // into its cycle
};

// Loads the four files and makes effect `i` of them: kinds in turn.
class Effects {
 public:
  bool Load(iObjectRegistry* reg) {
    for (const Effect& e : kEffects) {
      files.emplace_back(csLoadParticleFile(reg, (std::string("/this/model/") + e.file).c_str()));
      if (!files.back() || !files.back()->FindFactory(e.factory)) return false;
    }
    return true;
  }
  Running Make(iEngine* engine, iSector* sector, int kind, const csVector3& at, csTicks offset) {
    const Effect& e = kEffects[kind];
    csRef<iMeshObject> object(files[kind]->FindFactory(e.factory)->NewInstance());
    Running r;
    r.mesh = csRef<iMeshWrapper>(engine->CreateMeshWrapper(object, e.factory, sector, at));
    r.from = at;
    r.along = csVector3(1, 0, 0);
    r.speed = e.speed;
    r.offset = offset;
    return r;
  }
  // Moves the flyers back and forth; sets explosions off again on their cycle.
  static void Animate(std::vector<Running>& all, csTicks now) {
    for (Running& r : all) {
      if (r.speed > 0) {
        float travel = r.speed * static_cast<float>(now) / 1000.0f;
        float phase = std::fmod(travel, 2 * kFlightReach);
        float d = phase < kFlightReach ? phase : 2 * kFlightReach - phase;
        r.mesh->GetMovable()->SetPosition(r.from + r.along * d);
        r.mesh->GetMovable()->UpdateMove();
      } else if ((now + r.offset) % kExplosionCycleMs < kStepMs) {
        csRef<iParticleSystemState> state =
            scfQueryInterface<iParticleSystemState>(r.mesh->GetMeshObject());
        state->Restart();
      }
    }
  }

 private:
  std::vector<csRef<iParticleFile>> files;
};

// ---- Simulation with the null driver -------------------------------------------

// Seconds of CPU this thread has used: steadier than wall time when other
// work shares the machine.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class NullWorld {
 public:
  NullWorld() {
    const std::string fixedStep = "--fixed-step=" + std::to_string(kStepMs);
    const char* argv[] = {"bench", "--video=null", "--data-dir=" KELVOX_DATA_DIR, fixedStep.c_str(),
                          nullptr};
    std::string error;
    reg = csInitializer::CreateEnvironment(4, argv, error);
    if (!reg) std::fprintf(stderr, "%s\n", error.c_str());
    ok = csInitializer::RequestPlugins(
        reg, CS_REQUEST_PLUGIN("crystalspace.kernel.vfs", iVFS),
        CS_REQUEST_PLUGIN("crystalspace.graphic.image.io.multiplexer", iImageIO),
        CS_REQUEST_PLUGIN("crystalspace.engine.3d", iEngine), CS_REQUEST_END);
    engine = csQueryRegistry<iEngine>(reg);
    ok = ok && engine && effects.Load(reg);
    if (!ok) return;
    iSector* sector = engine->CreateSector("Scene");
    for (int i = 0; i < kSystems; ++i) {
      csVector3 at(static_cast<float>(i % 10) * 12.0f, 1, static_cast<float>(i / 10) * 12.0f);
      running.push_back(
          effects.Make(engine, sector, i % 4, at, (kExplosionCycleMs / kSystems) * i));
    }
  }
  ~NullWorld() {
    running.clear();
    engine = nullptr;
    csInitializer::DestroyApplication(reg);
  }

  iObjectRegistry* reg = nullptr;
  csRef<iEngine> engine;
  Effects effects;
  std::vector<Running> running;
  bool ok = false;
};

void Simulation(benchmark::State& state) {
  NullWorld world;
  if (!world.ok) return state.SkipWithError("the particle files do not load");
  csTicks now = 0;
  auto step = [&] {
    now += kStepMs;
    Effects::Animate(world.running, now);
    world.engine->AdvanceParticles(now);
  };
  for (int i = 0; i < kWarmUpFrames; ++i) step();
  double spent = 0, cpu = 0;
  size_t particles = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double cpuStart = ThreadCpuSeconds();
    step();
    cpu += ThreadCpuSeconds() - cpuStart;
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const Running& r : world.running)
      particles += csRef<iParticleSystemState>(
                       scfQueryInterface<iParticleSystemState>(r.mesh->GetMeshObject()))
                       ->GetParticleCount();
  }
  auto n = static_cast<double>(state.iterations());
  if (n == 0) return;
  state.counters["ms"] = spent / n * 1000;
  state.counters["budget"] = spent / n / kBudgetSeconds;
  state.counters["cpu_budget"] = cpu / n / kBudgetSeconds;
  state.counters["particles"] = static_cast<double>(particles) / n;
}

// ---- Drawing at 1280x720 -------------------------------------------------------

struct DrawWorld {
  DrawWorld() : window(kBenchWidth, kBenchHeight) {
    if (!window.IsOpen() || !window.LoadMap("/this/level/world", "level") ||
        !effects.Load(window.env.reg))
      return;
    // The player's camera: behind and above the start, looking ahead.
    iCamera* camera = window.view->GetCamera();
    const csReversibleTransform t = camera->GetTransform();
    const csVector3 start = t.GetOrigin(), forward = t.GetThis2Other() * csVector3(0, 0, -1);
    const csVector3 side = t.GetThis2Other() * csVector3(1, 0, 0);
    camera->SetPosition(start - forward * 6 + csVector3(0, 2.5f, 0));
    camera->LookAt(start + forward * 6 + csVector3(0, 1, 0));
    iSector* sector = camera->GetSector();
    const csVector3 up(0, 1, 0);
    running.push_back(
        effects.Make(window.engine, sector, 0, start + forward * 2 + up - side * 4, 0));
    running.back().along = side;
    const float spots[4][2] = {{-3, 6}, {3, 8}, {-1, 11}, {4, 4}};
    for (int i = 0; i < 4; ++i)
      running.push_back(effects.Make(window.engine, sector, 1,
                                     start + side * spots[i][0] + forward * spots[i][1] + up * 0.5f,
                                     (kExplosionCycleMs / 4) * i));
    ok = true;
  }
  // Takes the effects out of the world (not drawn, not stepped) or puts
  // them back, without restarting them.
  void Place(bool inWorld) {
    iSector* sector = inWorld ? window.view->GetCamera()->GetSector() : nullptr;
    for (Running& r : running) r.mesh->GetMovable()->SetSector(sector);
  }
  // One frame of the game: time, the effects' moves and steps, the picture.
  void Frame() {
    now += kStepMs;
    Effects::Animate(running, now);
    window.engine->AdvanceParticles(now);
    DrawBenchFrame(window, true);
  }
  SceneWindow window;
  Effects effects;
  std::vector<Running> running;
  csTicks now = 0;
  bool ok = false;
};

// Frames with and without the effects, in turn, so that a change in what
// else runs on the machine weighs on both alike.
void EffectsAgainstPlainFrame(benchmark::State& state) {
  static DrawWorld w;
  if (!w.ok) return state.SkipWithError("no off-screen OpenGL context or no level");
  for (int i = 0; i < kWarmUpFrames; ++i) w.Frame();  // effects under way, uploads done
  double wall[2] = {0, 0}, cpu[2] = {0, 0};
  for (auto _ : state) {
    for (int with = 0; with < 2; ++with) {
      w.Place(with == 1);
      auto start = std::chrono::steady_clock::now();
      double cpuStart = ProcessCpuSeconds();
      w.Frame();
      cpu[with] += ProcessCpuSeconds() - cpuStart;
      wall[with] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  }
  auto n = static_cast<double>(state.iterations());
  if (n == 0 || wall[0] <= 0 || cpu[0] <= 0) return;
  state.counters["plain_ms"] = wall[0] / n * 1000;
  state.counters["effects_ms"] = wall[1] / n * 1000;
  state.counters["effects_share"] = wall[1] / wall[0] - 1;
  state.counters["cpu_effects_share"] = cpu[1] / cpu[0] - 1;
}

BENCHMARK(Simulation)->Unit(benchmark::kMillisecond);
BENCHMARK(EffectsAgainstPlainFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(kFrameSeconds)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
