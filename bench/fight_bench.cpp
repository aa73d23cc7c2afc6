// The fight: the per-frame cost of the game's own code (behaviours, entity
// layer, movement with collision, spits, hit tests) in the real level with
// the null video driver, with N enemies walking at the character, turning
// and spitting. Each frame is set against the 16.7 ms budget of 60 frames
// a second and against the level's frame without enemies in the same run.
// After kills: N enemies of which all but 15 were killed (hidden and put
// out of play as the character's hits do), set against the fight of 15.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/quiet_stdout.h"
#include "entity/api/pc/actormove.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pc/properties.h"
#include "src/app.h"
#include "src/effects.h"

namespace {

constexpr double kBudgetSeconds = 1.0 / 60.0;
constexpr unsigned long kAskForGame = 2;
constexpr unsigned long kPopulate = 30;
// Frames to let the enemies land and start hunting, then frames measured.
constexpr unsigned long kSettleFrames = 60;
constexpr unsigned long kMeasuredFrames = 240;
// The enemies stand on a ring around the character.
constexpr float kInnerRadius = 12.0f;
constexpr float kOuterRadius = 40.0f;
// Enemies left alive after the kills.
constexpr int kSurvivors = 15;

// The running application's registry, which the framework keeps for its
// subclasses.
struct FrameworkRegistry : csApplicationFramework {
  static iObjectRegistry* Get() { return object_reg; }
};
iObjectRegistry* Registry() { return FrameworkRegistry::Get(); }

// One enemy finished by the spawner's own set-up, then moved to `pos`.
void AddEnemy(iCelPlLayer* pl, iCelBlLayer* bl, const csVector3& pos, iSector* sector) {
  csRef<iCelEntity> made(
      pl->CreateEntity("spawn", bl, "bad_behave", "pcmesh", static_cast<const char*>(nullptr)));
  celSendMessage(pl, pl->FindEntity("spawner"), "pcspawn_newentity", nullptr);
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(made));
  if (move) move->SetPosition(pos, 0, sector);
}

void Populate(int enemies) {
  csRef<iCelPlLayer> pl(csQueryRegistry<iCelPlLayer>(Registry()));
  iCelBlLayer* bl = pl->FindBehaviourLayer("behaviourlayer");
  csRef<iPcLinearMovement> player(
      celQueryPropertyClassEntity<iPcLinearMovement>(pl->FindEntity("player")));
  csVector3 centre = player->GetPosition();
  iSector* sector = player->GetSector();
  for (int i = 0; i < enemies; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(std::max(enemies, 1));
    float angle = 2.39996f * static_cast<float>(i);  // golden angle: an even spread
    float radius = kInnerRadius + (kOuterRadius - kInnerRadius) * std::sqrt(t);
    csVector3 at = centre + csVector3(radius * std::cos(angle), 2.0f, radius * std::sin(angle));
    AddEnemy(pl, bl, at, sector);
  }
  // Only these enemies: no more arrive, none come back.
  pl->RemoveEntity(pl->FindEntity("spawner"));
}

// Puts all but the first `survivors` enemies out of play.
void KillAllBut(int survivors) {
  csRef<iCelPlLayer> pl(csQueryRegistry<iCelPlLayer>(Registry()));
  csRef<iPcLinearMovement> player(
      celQueryPropertyClassEntity<iPcLinearMovement>(pl->FindEntity("player")));
  iSector* sector = player->GetSector();
  int seen = 0;
  for (size_t i = 0; i < pl->GetEntityCount(); ++i) {
    iCelEntity* e = pl->GetEntityByIndex(i);
    const char* name = e->GetName();
    if (!name || std::string(name) != "bad2") continue;
    if (seen++ >= survivors) PutOutOfPlay(e, sector);
  }
}

void KeepAlive() {
  csRef<iCelPlLayer> pl(csQueryRegistry<iCelPlLayer>(Registry()));
  csRef<iPcProperties> p(celQueryPropertyClassEntity<iPcProperties>(pl->FindEntity("player")));
  if (p) p->SetProperty("lives", 1000L);
}

// Runs a game with `enemies` enemies (none: -1 leaves the spawner out too),
// all but `survivors` of them killed when that is not negative, and returns
// the mean seconds of a measured frame.
double RunFight(int enemies, size_t& entities, int survivors = -1) {
  using Clock = std::chrono::steady_clock;
  setenv("ALSOFT_DRIVERS", "null", 0);  // no sound device needed
  std::vector<std::string> args = {
      "kelvox", "--video=null", "--fixed-step=16", "--data-dir=" KELVOX_DATA_DIR,
      "--frames=" + std::to_string(kPopulate + kSettleFrames + kMeasuredFrames + 2)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Clock::time_point start;
  double seconds = 0;
  const unsigned long first = kPopulate + kSettleFrames;
  {
    MainApp app;
    app.SetFrameHook([&](unsigned long frame) {
      if (frame == kAskForGame) {
        csRef<iCelPlLayer> pl(csQueryRegistry<iCelPlLayer>(Registry()));
        celSendMessage(pl, pl->FindEntity("menu"), "enter_game", nullptr);
      }
      if (frame < kPopulate) return;
      if (frame == kPopulate) {
        if (enemies >= 0) {
          Populate(enemies);
          if (survivors >= 0) KillAllBut(survivors);
        } else {
          csRef<iCelPlLayer> pl(csQueryRegistry<iCelPlLayer>(Registry()));
          pl->RemoveEntity(pl->FindEntity("spawner"));
        }
      }
      KeepAlive();
      if (frame == first) start = Clock::now();
      if (frame == first + kMeasuredFrames) {
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        csRef<iCelPlLayer> pl(csQueryRegistry<iCelPlLayer>(Registry()));
        entities = pl->GetEntityCount();
      }
    });
    {
      QuietStdout quiet;
      app.Main(static_cast<int>(args.size()), argv.data());
    }
  }
  return seconds / kMeasuredFrames;
}

double emptyFrame = 0;
double survivorsFrame = 0;

void BM_LevelWithoutEnemies(benchmark::State& state) {
  size_t entities = 0;
  for (auto _ : state) {
    emptyFrame = RunFight(-1, entities);
    state.SetIterationTime(emptyFrame);
  }
  state.counters["frame_ms"] = emptyFrame * 1e3;
  state.counters["share_of_16.7ms"] = emptyFrame / kBudgetSeconds;
}

void BM_Fight(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  size_t entities = 0;
  double frame = 0;
  for (auto _ : state) {
    frame = RunFight(enemies, entities);
    state.SetIterationTime(frame);
  }
  if (enemies == kSurvivors) survivorsFrame = frame;
  state.counters["enemies"] = enemies;
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["frame_ms"] = frame * 1e3;
  state.counters["share_of_16.7ms"] = frame / kBudgetSeconds;
  // What the enemies add to the level's own frame, per enemy.
  if (emptyFrame > 0) {
    state.counters["added_share_of_16.7ms"] = (frame - emptyFrame) / kBudgetSeconds;
    state.counters["added_us_per_enemy"] = (frame - emptyFrame) * 1e6 / enemies;
  }
}

void BM_FightAfterKills(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  size_t entities = 0;
  double frame = 0;
  for (auto _ : state) {
    frame = RunFight(enemies, entities, kSurvivors);
    state.SetIterationTime(frame);
  }
  state.counters["enemies"] = enemies;
  state.counters["alive"] = kSurvivors;
  state.counters["frame_ms"] = frame * 1e3;
  state.counters["share_of_16.7ms"] = frame / kBudgetSeconds;
  // What each dead enemy adds to the fight of the survivors alone.
  if (survivorsFrame > 0)
    state.counters["added_us_per_dead_enemy"] =
        (frame - survivorsFrame) * 1e6 / (enemies - kSurvivors);
}

}  // namespace

BENCHMARK(BM_LevelWithoutEnemies)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fight)->Arg(15)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

BENCHMARK(BM_FightAfterKills)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
