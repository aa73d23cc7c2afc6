// Characters: the per-frame cost of the game's own code (entity layer,
// movement with collision, animation) with the player and N other Cal3D
// characters walking on a hilly terrain, null video driver. Each frame is
// set against the 16.7 ms budget of 60 frames a second and against an empty
// frame of the same world; the "skinned" runs add the CPU half of drawing
// (animation pose and skinning of every character, as if all were in view).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "engine/api/appframework.h"
#include "engine/api/cal3d.h"
#include "engine/api/clock.h"
#include "engine/api/collide.h"
#include "engine/api/event.h"
#include "engine/api/image.h"
#include "engine/api/reporter.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "engine/app/framework_state.h"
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

class CharacterWorld {
 public:
  CharacterWorld() {
    csGetFrameworkState() = csFrameworkState();
    csGetFrameworkState().options.video = "null";
    csGetFrameworkState().options.fixedStepMs = kStepMs;
    const char* argv[] = {"bench", "--video=null", "--data-dir=" KELVOX_DATA_DIR, nullptr};
    reg = csInitializer::CreateEnvironment(3, argv);
    celInitializer::RequestPlugins(
        reg, CS_REQUEST_PLUGIN("crystalspace.kernel.vfs", iVFS),
        CS_REQUEST_PLUGIN("crystalspace.graphic.image.io.multiplexer", iImageIO),
        CS_REQUEST_PLUGIN("crystalspace.engine.3d", iEngine),
        CS_REQUEST_PLUGIN("crystalspace.utilities.reporter", iReporter),
        CS_REQUEST_PLUGIN("cel.physicallayer", iCelPlLayer),
        CS_REQUEST_PLUGIN("crystalspace.collisiondetection.opcode", iCollideSystem),
        CS_REQUEST_END);
    engine = csQueryRegistry<iEngine>(reg);
    collide = csQueryRegistry<iCollideSystem>(reg);
    clock = csQueryRegistry<iVirtualClock>(reg);
    queue = csQueryRegistry<iEventQueue>(reg);
    pl = csQueryRegistry<iCelPlLayer>(reg);
    for (const char* id :
         {"cel.pcfactory.mesh", "cel.pcfactory.linmove", "cel.pcfactory.actormove"})
      pl->LoadPropertyClassFactory(id);
    BuildTerrain();
  }

  ~CharacterWorld() {
    pl->RemoveEntities();
    pl = nullptr;
    queue = nullptr;
    clock = nullptr;
    collide = nullptr;
    engine = nullptr;
    csInitializer::DestroyApplication(reg);
  }

  // The player and `others` characters walking in circles on the hills.
  bool Populate(int others) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(0, 6.2831853f);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(others + 1))));
    for (int i = 0; i <= others; ++i) {
      float x = (static_cast<float>(i % side) - side / 2.0f) * kSpacing;
      float z = (static_cast<float>(i / side) - side / 2.0f) * kSpacing;
      bool player = i == 0;
      if (!AddCharacter({x, Hill(x, z) + 1.0f, z}, angle(random), player)) return false;
    }
    for (int i = 0; i < kSettleFrames; ++i) Frame(false);
    return true;
  }

  void Frame(bool skin) {
    clock->Advance();
    queue->Process();
    for (const char* phase : {csevents::kFramePre, csevents::kFrameLogic, csevents::kFrame3D,
                              csevents::kFrame2D, csevents::kFrameFinish}) {
      iEvent ev;
      ev.Name = csEventNameRegistry::GetID(reg, phase);
      queue->Dispatch(ev);
    }
    if (!skin) return;
    for (iMeshWrapper* mesh : meshes) {
      mesh->GetMeshObject()->NextFrame(clock->GetCurrentTicks(), mesh->GetMovable());
      benchmark::DoNotOptimize(mesh->GetMeshObject()->GetRenderMeshes().data());
    }
  }

  size_t StaticTriangles() const { return collide->GetStaticTriangleCount(); }

 private:
  void BuildTerrain() {
    iRegion* region = engine->CreateRegion("terrain");
    sector = engine->CreateSector("Scene", region);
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
    move->SetAngularVelocity({0, -kTurnRate, 0});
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
  csRef<iEngine> engine;
  csRef<iCollideSystem> collide;
  csRef<iVirtualClock> clock;
  csRef<iEventQueue> queue;
  csRef<iCelPlLayer> pl;
  iSector* sector = nullptr;
  std::vector<csRef<iCelEntity>> entities;
  std::vector<iMeshWrapper*> meshes;
};

void Measure(benchmark::State& state, int others, bool skin) {
  CharacterWorld world;
  if (others >= 0 && !world.Populate(others)) {
    state.SkipWithError("the characters could not be built");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double seconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    world.Frame(skin);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["frame_ms"] = perFrame * 1e3;
  state.counters["share_of_16.7ms"] = perFrame / kBudgetSeconds;
  state.counters["characters"] = others >= 0 ? others + 1 : 0;
  state.counters["terrain_triangles"] = static_cast<double>(world.StaticTriangles());
}

void BM_EmptyFrame(benchmark::State& state) { Measure(state, -1, false); }
void BM_CharactersFrame(benchmark::State& state) {
  Measure(state, static_cast<int>(state.range(0)), false);
}
void BM_CharactersFrameSkinned(benchmark::State& state) {
  Measure(state, static_cast<int>(state.range(0)), true);
}

}  // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharactersFrame)->Arg(15)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharactersFrameSkinned)->Arg(15)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
