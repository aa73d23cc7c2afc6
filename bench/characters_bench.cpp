// Characters: the per-frame cost of the game's own code (entity layer,
// movement with collision, animation) with the player and N other Cal3D
// characters walking on a hilly terrain, null video driver. Each frame is
// set against the 16.7 ms budget of 60 frames a second and against an empty
// frame of the same world. The "posed" runs add the CPU half of drawing with
// skinning in the vertex shader (every character's skeleton and bone
// palette, as if all were in view), the "skinned" runs that of skinning on
// the CPU (the pose, then every vertex).
//
// The "drawn" runs draw the frame for real on the off-screen driver at
// 1280x720 (Mesa's llvmpipe on our machines) with every character in view,
// skinned by the vertex shader (gpu:1) or on the CPU (gpu:0), against the
// empty level drawn from the same camera: "x_empty_level" for wall time,
// "cpu_x_empty_level" for the CPU time of all the process's threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_frame.h"
#include "engine/api/appframework.h"
#include "engine/api/cal3d.h"
#include "engine/api/clock.h"
#include "engine/api/collide.h"
#include "engine/api/event.h"
#include "engine/api/graphics.h"
#include "engine/api/image.h"
#include "engine/api/reporter.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "engine/api/view.h"
#include "engine/render/render_settings.h"
#include "engine/render/scene_drawer.h"
#include "engine/scene/render_mesh.h"
#include "entity/api/init.h"
#include "entity/api/pc/actormove.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pl.h"

namespace {

constexpr unsigned kStepMs = 16;
constexpr double kBudgetSeconds = 1.0 / 60.0;
// Terrain: rolling hills, kCells squares a side over [-kHalf, kHalf]².
constexpr float kHalf = 100.0f;
constexpr int kCells = 128;
// Characters stand on a grid this far apart and walk in circles.
constexpr float kSpacing = 5.0f;
constexpr float kWalkSpeed = 3.0f;
constexpr float kTurnRate = 0.3f;
// Drawn, they turn faster (circles of 3 units) to stay in view.
constexpr float kDrawnTurnRate = 1.0f;
constexpr const char* kDrawnMode = "--mode=1280x720";
// The camera looks down at the crowd from behind, far enough back for every
// character to stay in view: this many times the half width of the ground
// they walk on, plus a margin, and up by a share of that.
constexpr float kCameraBack = 2.1f, kCameraUp = 0.4f, kCameraMargin = 2.0f;
// The level's light: the characters are drawn lit, with highlights and fog.
const csColor kAmbient(0.42f, 0.45f, 0.52f);
const csVector3 kSunDirection(-0.62f, -0.6f, 0.35f);
const csColor kSunColor(1.0f, 0.93f, 0.8f);
constexpr float kFogStart = 80.0f, kFogEnd = 340.0f;
// Drawn frames timed per run (each run builds its world and its GL context).
constexpr int kDrawnFrames = 60;
// Characters beside the player in the view the empty level is drawn from.
constexpr int kViewedCharacters = 15;
// Frames to let everyone land before measuring.
constexpr int kSettleFrames = 60;
// The player's and an enemy's collision dimensions and collider boxes.
const csVector3 kPlayerBody(0.5f, 0.8f, 0.5f), kPlayerLegs(0.5f, 0.4f, 0.5f);
const csVector3 kEnemyBody(0.5f, 0.25f, 0.5f), kEnemyLegs(0.5f, 0.25f, 0.5f);
const csBox3 kPlayerBox(-0.25f, 0, -0.25f, 0.25f, 1.2f, 0.25f);
const csBox3 kEnemyBox(-0.5f, 0, -0.5f, 0.5f, 0.5f, 0.5f);

float Hill(float x, float z) {
  return 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.04f) + 0.4f * std::sin(x * 0.3f + z * 0.2f);
}

// What a frame does beside the game's logic.
enum class Extra {
  None,
  Pose,  // every character's NextFrame, as the vertex-shader path needs
  Skin,  // and its CPU-skinned vertices
  Draw,  // the whole frame drawn on the off-screen driver
};

class CharacterWorld {
 public:
  explicit CharacterWorld(bool drawn = false) {
    const std::string fixedStep = "--fixed-step=" + std::to_string(kStepMs);
    const char* argv[] = {"bench",
                          drawn ? "--video=offscreen" : "--video=null",
                          "--data-dir=" KELVOX_DATA_DIR,
                          fixedStep.c_str(),
                          kDrawnMode,
                          nullptr};
    const int argc = drawn ? 5 : 4;
    std::string error;
    reg = csInitializer::CreateEnvironment(argc, argv, error);
    if (!reg) std::fprintf(stderr, "%s\n", error.c_str());
    celInitializer::RequestPlugins(
        reg, CS_REQUEST_PLUGIN("crystalspace.kernel.vfs", iVFS),
        CS_REQUEST_PLUGIN("crystalspace.graphic.image.io.multiplexer", iImageIO),
        CS_REQUEST_PLUGIN("crystalspace.engine.3d", iEngine),
        CS_REQUEST_PLUGIN("crystalspace.utilities.reporter", iReporter),
        CS_REQUEST_PLUGIN("cel.physicallayer", iCelPlLayer),
        CS_REQUEST_PLUGIN("crystalspace.collisiondetection.opcode", iCollideSystem),
        CS_REQUEST_END);
    if (drawn) {
      celInitializer::RequestPlugins(
          reg, CS_REQUEST_PLUGIN("crystalspace.graphics3d.opengl", iGraphics3D), CS_REQUEST_END);
      g3d = csQueryRegistry<iGraphics3D>(reg);
      if (g3d && !csInitializer::OpenApplication(reg)) g3d = nullptr;
    }
    engine = csQueryRegistry<iEngine>(reg);
    collide = csQueryRegistry<iCollideSystem>(reg);
    clock = csQueryRegistry<iVirtualClock>(reg);
    queue = csQueryRegistry<iEventQueue>(reg);
    frames = std::make_unique<csFrameRunner>(reg);
    pl = csQueryRegistry<iCelPlLayer>(reg);
    for (const char* id :
         {"cel.pcfactory.mesh", "cel.pcfactory.linmove", "cel.pcfactory.actormove"})
      pl->LoadPropertyClassFactory(id);
    BuildTerrain();
  }

  ~CharacterWorld() {
    view = nullptr;
    g3d = nullptr;
    pl->RemoveEntities();
    pl = nullptr;
    frames.reset();
    queue = nullptr;
    clock = nullptr;
    collide = nullptr;
    engine = nullptr;
    csInitializer::DestroyApplication(reg);
  }

  bool Drawable() const { return g3d.IsValid(); }
  // The switches the renderer draws with (Drawable only).
  kelvox::render::RenderSettings& Settings() {
    return csRef<iSceneDrawer>(scfQueryInterface<iSceneDrawer>(g3d))->Settings();
  }

  // The player and `others` characters walking in circles on the hills.
  bool Populate(int others) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(0, 6.2831853f);
    const int side = GridSide(others);
    for (int i = 0; i <= others; ++i) {
      float x = (static_cast<float>(i % side) - side / 2.0f) * kSpacing;
      float z = (static_cast<float>(i / side) - side / 2.0f) * kSpacing;
      bool player = i == 0;
      if (!AddCharacter({x, Hill(x, z) + 1.0f, z}, angle(random), player)) return false;
    }
    for (int i = 0; i < kSettleFrames; ++i) Frame(Extra::None);
    return true;
  }

  // Puts the camera where it sees the whole grid of `others` characters.
  void AimCamera(int others) {
    if (!g3d) return;
    view = csRef<iView>(csCreateView(engine, g3d));
    iCamera* camera = view->GetCamera();
    camera->SetSector(sector);
    float half = GridSide(others) * kSpacing / 2.0f + kWalkSpeed / kDrawnTurnRate;
    float back = half * kCameraBack + kCameraMargin;
    camera->SetPosition({0, Hill(0, back) + back * kCameraUp, back});
    camera->LookAt({0, 0, 0});
  }

  void Frame(Extra extra) {
    frames->RunFrame(++frame);
    if (extra == Extra::Draw && view) {
      g3d->BeginDraw(CSDRAW_3DGRAPHICS | CSDRAW_CLEARSCREEN | CSDRAW_CLEARZBUFFER);
      view->Draw();
      g3d->FinishDraw();
      g3d->Print(nullptr);
      glFinish();  // the GPU's share of the frame lands inside it
    }
    if (extra != Extra::Pose && extra != Extra::Skin) return;
    for (iMeshWrapper* mesh : meshes) {
      mesh->GetMeshObject()->NextFrame(clock->GetCurrentTicks(), mesh->GetMovable());
      if (extra == Extra::Skin)
        benchmark::DoNotOptimize(mesh->GetMeshObject()->GetRenderMeshes().data());
    }
  }

  size_t StaticTriangles() const { return collide->GetStaticTriangleCount(); }

 private:
  static int GridSide(int others) {
    return static_cast<int>(std::ceil(std::sqrt(static_cast<float>(std::max(others, 0) + 1))));
  }

  void BuildTerrain() {
    iRegion* region = engine->CreateRegion("terrain");
    sector = engine->CreateSector("Scene", region);
    sector->SetAmbient(kAmbient);
    sector->SetSun(kSunDirection, kSunColor);
    csFog fog;
    fog.enabled = true;
    fog.start = kFogStart;
    fog.end = kFogEnd;
    sector->SetFog(fog);
    csRef<iStaticMeshObject> ground(engine->CreateStaticMeshObject());
    csRenderMesh piece;
    const float step = 2 * kHalf / kCells;
    for (int j = 0; j <= kCells; ++j)
      for (int i = 0; i <= kCells; ++i) {
        csRenderVertex v;
        float x = -kHalf + static_cast<float>(i) * step, z = -kHalf + static_cast<float>(j) * step;
        v.position = {x, Hill(x, z), z};
        piece.vertices.push_back(v);
      }
    auto at = [](int i, int j) { return static_cast<uint32_t>(j * (kCells + 1) + i); };
    for (int j = 0; j < kCells; ++j)
      for (int i = 0; i < kCells; ++i)
        piece.indices.insert(piece.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1),
                                                   at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    piece.rows = {kCells, kCells * 6, -kHalf, step};  // a grid, as a level's terrain
    ground->AddRenderMesh(std::move(piece));
    csRef<iMeshWrapper> mesh(engine->CreateMeshWrapper(ground, "terrain", sector));
    region->Add(mesh);
    engine->FireRegionLoaded(region);
  }

  bool AddCharacter(const csVector3& pos, float yrot, bool player) {
    csRef<iCelEntity> e(pl->CreateEntity(player ? "player" : "bad2", nullptr, nullptr, "pcmesh",
                                         "pclinearmovement", "pcactormove",
                                         static_cast<const char*>(nullptr)));
    if (!e) return false;
    csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(e));
    mesh->SetPath("/this/model");
    if (!mesh->SetMesh("kelvox", "kelvox.cfg")) return false;
    csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(e));
    move->SetPosition(pos, yrot, sector);
    move->InitCD(player ? kPlayerBody : kEnemyBody, player ? kPlayerLegs : kEnemyLegs, {}, nullptr);
    csRef<iPcActorMove> actor(celQueryPropertyClassEntity<iPcActorMove>(e));
    actor->SetMovementSpeed(kWalkSpeed);
    actor->Forward(true);
    move->SetAngularVelocity({0, g3d ? -kDrawnTurnRate : -kTurnRate, 0});
    csRef<csPolygonMeshBox> box(
        csPtr<csPolygonMeshBox>(new csPolygonMeshBox(player ? kPlayerBox : kEnemyBox)));
    csRef<csColliderWrapper> wrapper(csPtr<csColliderWrapper>(
        new csColliderWrapper(mesh->GetMesh()->QueryObject(), collide, box)));
    csRef<iSpriteCal3DState> sprite =
        scfQueryInterface<iSpriteCal3DState>(mesh->GetMesh()->GetMeshObject());
    if (sprite) sprite->SetAnimCycle("stand", 1.0f);
    meshes.push_back(mesh->GetMesh());
    entities.push_back(e);
    return true;
  }

  iObjectRegistry* reg = nullptr;
  csRef<iGraphics3D> g3d;
  csRef<iView> view;
  csRef<iEngine> engine;
  csRef<iCollideSystem> collide;
  csRef<iVirtualClock> clock;
  csRef<iEventQueue> queue;
  std::unique_ptr<csFrameRunner> frames;
  unsigned long frame = 0;
  csRef<iCelPlLayer> pl;
  iSector* sector = nullptr;
  std::vector<csRef<iCelEntity>> entities;
  std::vector<iMeshWrapper*> meshes;
};

void Measure(benchmark::State& state, int others, Extra extra) {
  CharacterWorld world;
  if (others >= 0 && !world.Populate(others)) {
    state.SkipWithError("the characters could not be built");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double seconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    world.Frame(extra);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["frame_ms"] = perFrame * 1e3;
  state.counters["share_of_16.7ms"] = perFrame / kBudgetSeconds;
  state.counters["characters"] = others >= 0 ? others + 1 : 0;
  state.counters["terrain_triangles"] = static_cast<double>(world.StaticTriangles());
}

// One drawn frame's mean cost.
struct Cost {
  double wall = 0;  // seconds
  double cpu = 0;   // seconds of CPU over all threads
};
// The empty level's, set by the first drawn benchmark, and the plain
// fight's: the characters without shadows, on ground without its detail
// texture, edges jagged.
Cost emptyLevel, plainFight;

// `others` characters (none at all below 0), the camera placed for
// `viewOf` of them, drawn with `look` (edges smoothed or not as it says:
// the renderer chooses for itself when it opens, so the choice is set
// after).
Cost MeasureDrawn(benchmark::State& state, int others, int viewOf,
                  const kelvox::render::RenderSettings& look = {}) {
  CharacterWorld world(true);
  if (!world.Drawable()) {
    state.SkipWithError("no off-screen OpenGL context");
    return {};
  }
  world.Settings() = look;
  if (others >= 0 && !world.Populate(others)) {
    state.SkipWithError("the characters could not be built");
    return {};
  }
  world.AimCamera(viewOf);
  world.Frame(Extra::Draw);  // uploads and first-use costs stay out of the timing
  auto start = std::chrono::steady_clock::now();
  double cpuStart = ProcessCpuSeconds();
  for (auto _ : state) world.Frame(Extra::Draw);
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  double cpu = ProcessCpuSeconds() - cpuStart;
  auto n = static_cast<double>(state.iterations());
  Cost cost = n > 0 ? Cost{spent.count() / n, cpu / n} : Cost{};
  state.counters["frame_ms"] = cost.wall * 1e3;
  state.counters["cpu_ms"] = cost.cpu * 1e3;
  state.counters["share_of_16.7ms"] = cost.wall / kBudgetSeconds;
  state.counters["characters"] = others >= 0 ? others + 1 : 0;
  return cost;
}

// A drawn frame's cost as a multiple of the empty level's and of the
// plain fight's.
void CompareWithEmptyLevel(benchmark::State& state, const Cost& cost) {
  if (emptyLevel.wall > 0) state.counters["x_empty_level"] = cost.wall / emptyLevel.wall;
  if (emptyLevel.cpu > 0) state.counters["cpu_x_empty_level"] = cost.cpu / emptyLevel.cpu;
  if (plainFight.wall > 0) state.counters["x_plain"] = cost.wall / plainFight.wall;
  if (plainFight.cpu > 0) state.counters["cpu_x_plain"] = cost.cpu / plainFight.cpu;
}

void BM_EmptyFrame(benchmark::State& state) { Measure(state, -1, Extra::None); }
void BM_CharactersFrame(benchmark::State& state) {
  Measure(state, static_cast<int>(state.range(0)), Extra::None);
}
void BM_CharactersFramePosed(benchmark::State& state) {
  Measure(state, static_cast<int>(state.range(0)), Extra::Pose);
}
void BM_CharactersFrameSkinned(benchmark::State& state) {
  Measure(state, static_cast<int>(state.range(0)), Extra::Skin);
}

void BM_EmptyLevelDrawn(benchmark::State& state) {
  emptyLevel = MeasureDrawn(state, -1, kViewedCharacters);
}
// The look without what was added to it since (shadows, the ground's
// detail texture), which the others are weighed against.
void BM_CharactersDrawnPlain(benchmark::State& state) {
  kelvox::render::RenderSettings plain;
  plain.blobShadows = false;
  plain.detailTextures = false;
  plainFight = MeasureDrawn(state, kViewedCharacters, kViewedCharacters, plain);
  CompareWithEmptyLevel(state, plainFight);
}

void BM_CharactersDrawn(benchmark::State& state) {
  const int others = static_cast<int>(state.range(0));
  const bool gpu = state.range(1) != 0;
  kelvox::render::RenderSettings look;
  look.gpuSkinning = gpu;
  Cost cost = MeasureDrawn(state, others, others, look);
  CompareWithEmptyLevel(state, cost);
}

// The same with the characters' shadows left out, to weigh them.
void BM_CharactersDrawnNoShadows(benchmark::State& state) {
  kelvox::render::RenderSettings look;
  look.blobShadows = false;
  Cost cost = MeasureDrawn(state, kViewedCharacters, kViewedCharacters, look);
  CompareWithEmptyLevel(state, cost);
}

// The same with smoothed edges, to weigh the pass.
void BM_CharactersDrawnSmoothEdges(benchmark::State& state) {
  kelvox::render::RenderSettings look;
  look.smoothEdges = true;
  Cost cost = MeasureDrawn(state, kViewedCharacters, kViewedCharacters, look);
  CompareWithEmptyLevel(state, cost);
}

}  // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharactersFrame)->Arg(15)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharactersFramePosed)->Arg(15)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharactersFrameSkinned)->Arg(15)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyLevelDrawn)
    ->Iterations(kDrawnFrames)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_CharactersDrawnPlain)
    ->Iterations(kDrawnFrames)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_CharactersDrawn)
    ->ArgNames({"others", "gpu"})
    ->ArgsProduct({{kViewedCharacters, 100}, {1, 0}})
    ->Iterations(kDrawnFrames)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_CharactersDrawnNoShadows)
    ->Iterations(kDrawnFrames)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_CharactersDrawnSmoothEdges)
    ->Iterations(kDrawnFrames)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

BENCHMARK_MAIN();
