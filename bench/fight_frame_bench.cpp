// The full fight as drawn: the real program on the off-screen driver at
// 1280x720, fifteen enemies in front of the player (and so in view of the
// camera behind him), their acid in flight, an explosion now and then, the
// HUD. Each frame is timed to its finished image (glFinish at the start of
// the next frame). The fight runs in a child process, so its peak memory
// is its own; it is set against bench/bare_gl at the same size, and the
// frame against an empty frame (clear and present) measured in between.
//
// BM_FightFrame holds that scene: an enemy that comes within reach of the
// player goes back to its place in front of him, and acid about to hit him
// is put away as a contact blast would, so the fifteen stay in view and no
// blast is set off. BM_FightFrameContactBlasts lets them reach him: every
// touch sets off the big blast round the player, in front of the camera,
// and hides the enemies near him; the worst frames a fight has.
//
// KELVOX_BENCH_SHOT=file.png saves the last measured frame of the held
// fight (and file.png.blasts.png of the other), to see that the fight is
// what is measured.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_frame.h"
#include "bench/bench_process.h"
#include "engine/app/framework_state.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pc/properties.h"
#include "entity/api/pl.h"
#include "src/app.h"
#include "src/effects.h"

namespace {

constexpr int kRounds = 2;
constexpr int kEnemies = 15;
constexpr unsigned long kAskForGame = 2;
constexpr unsigned long kPopulate = 30;
constexpr unsigned long kSettleFrames = 30;
constexpr unsigned long kMeasuredFrames = 120;
// A new explosion this often: its smoke lasts about two seconds, so one is
// always burning.
constexpr unsigned long kExplosionEvery = 120;
// Held fights: an enemy this near the player goes back to its place, acid
// this near him is put away.
constexpr float kHoldBack = 3.5f;
// Enemies stand on a fan in front of the player, in the camera's view.
constexpr float kNearest = 5.0f, kFarthest = 22.0f, kFanHalfWidth = 0.45f;
constexpr int kEmptyFrames = 200;

struct FrameworkRegistry : csApplicationFramework {
  static iObjectRegistry* Get() { return object_reg; }
};
iObjectRegistry* Registry() { return FrameworkRegistry::Get(); }

csRef<iCelPlLayer> PhysicalLayer() { return csQueryRegistry<iCelPlLayer>(Registry()); }

// The player's point `local` in his own frame (forward is -Z).
csVector3 InFrontOfPlayer(const csVector3& local) {
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(PhysicalLayer()->FindEntity("player")));
  return WorldPointOf(mesh, local);
}

iSector* PlayerSector() {
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(PhysicalLayer()->FindEntity("player")));
  return SectorOf(mesh);
}

// An enemy of the fight and its place on the fan.
struct Enemy {
  csRef<iCelEntity> entity;
  csVector3 place;
};

std::vector<Enemy> Populate() {
  csRef<iCelPlLayer> pl = PhysicalLayer();
  iCelBlLayer* bl = pl->FindBehaviourLayer("behaviourlayer");
  iSector* sector = PlayerSector();
  std::vector<Enemy> enemies;
  for (int i = 0; i < kEnemies; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(kEnemies - 1);
    float distance = kNearest + (kFarthest - kNearest) * t;
    float side = kFanHalfWidth * distance * std::sin(2.39996f * static_cast<float>(i));
    csVector3 at = InFrontOfPlayer(csVector3(side, 2.0f, -distance));
    csRef<iCelEntity> made(
        pl->CreateEntity("spawn", bl, "bad_behave", "pcmesh", static_cast<const char*>(nullptr)));
    celSendMessage(pl, pl->FindEntity("spawner"), "pcspawn_newentity", nullptr);
    csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(made));
    if (move) move->SetPosition(at, 0, sector);
    enemies.push_back({made, at});
  }
  pl->RemoveEntity(pl->FindEntity("spawner"));
  return enemies;
}

// Keeps the held fight as it is: nothing reaches the player.
void HoldBack(const std::vector<Enemy>& enemies) {
  csRef<iCelPlLayer> pl = PhysicalLayer();
  csRef<iPcMesh> player(
      celQueryPropertyClassEntity<iPcMesh>(PhysicalLayer()->FindEntity("player")));
  iSector* sector = SectorOf(player);
  const csVector3 centre = WorldPointOf(player, csVector3(0, 0, 0));
  for (const Enemy& e : enemies) {
    csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(e.entity));
    if (!mesh || (WorldPointOf(mesh, csVector3(0, 0, 0)) - centre).Norm() > kHoldBack) continue;
    csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(e.entity));
    if (move) move->SetPosition(e.place, 0, sector);
  }
  csRef<iCelEntityList> near(pl->FindNearbyEntities(sector, centre, kHoldBack, false));
  for (size_t i = 0; near && i < near->GetCount(); ++i) {
    iCelEntity* shot = near->Get(i);
    if (std::strcmp(shot->GetName(), "shoot") != 0) continue;
    csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(shot));
    if (!mesh) continue;
    mesh->MoveMesh(sector, WorldPointOf(mesh, csVector3(0, -100, 0)));
    mesh->Hide();
  }
}

void Explode(unsigned long frame) {
  csRef<iCelPlLayer> pl = PhysicalLayer();
  EffectRecipe blast;
  blast.name = "explosion";
  blast.factory = "partExplosion";
  blast.file = "explosion";
  // Where the player's shots meet the enemies: among them, not at his feet.
  float distance = kFarthest - static_cast<float>(frame / kExplosionEvery % 3) * 3.0f;
  blast.position = InFrontOfPlayer(csVector3(0, 0.5f, -distance));
  blast.sector = PlayerSector();
  blast.creationError = "Error creating explosion entity!";
  CreateEffect(pl, pl->FindBehaviourLayer("behaviourlayer"), blast);
}

void KeepAlive() {
  csRef<iCelPlLayer> pl = PhysicalLayer();
  csRef<iPcProperties> p(celQueryPropertyClassEntity<iPcProperties>(pl->FindEntity("player")));
  if (p) p->SetProperty("lives", 1000L);
}

// In the child: runs the fight and writes the measured frame times to `fd`.
void RunFight(int fd, bool held) {
  using Clock = std::chrono::steady_clock;
  setenv("ALSOFT_DRIVERS", "null", 0);
  const unsigned long first = kPopulate + kSettleFrames, last = first + kMeasuredFrames;
  std::string script;
  if (const char* shot = std::getenv("KELVOX_BENCH_SHOT")) {
    script = (std::filesystem::temp_directory_path() / "kelvox_fight_frame_bench.txt").string();
    std::ofstream(script) << last - 1 << " screenshot " << shot << (held ? "" : ".blasts.png")
                          << "\n";
  }
  std::vector<std::string> args = {
      "kelvox",
      "--video=offscreen",
      "--mode=" + std::to_string(kBenchWidth) + "x" + std::to_string(kBenchHeight),
      "--fixed-step=16",
      "--data-dir=" KELVOX_DATA_DIR,
      "--frames=" + std::to_string(last)};
  if (!script.empty()) args.push_back("--script=" + script);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::vector<double> frames;
  frames.reserve(kMeasuredFrames);
  Clock::time_point previous;
  MainApp app;
  std::vector<Enemy> enemies;
  csSetFrameHook([&](unsigned long frame) {
    if (frame == kAskForGame)
      celSendMessage(PhysicalLayer(), PhysicalLayer()->FindEntity("menu"), "enter_game", nullptr);
    if (frame < kPopulate) return;
    if (frame == kPopulate) enemies = Populate();
    if (held) HoldBack(enemies);
    KeepAlive();
    if (frame % kExplosionEvery == 0) Explode(frame);
    if (frame < first) return;
    glFinish();  // the previous frame's image is done
    Clock::time_point now = Clock::now();
    if (frame > first) frames.push_back(std::chrono::duration<double>(now - previous).count());
    previous = now;
  });
  int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, STDOUT_FILENO);
  app.Main(static_cast<int>(argv.size()), argv.data());
  csSetFrameHook(nullptr);
  enemies.clear();
  if (!script.empty()) std::remove(script.c_str());
  if (write(fd, frames.data(), frames.size() * sizeof(double)) < 0) _exit(1);
}

struct FightRun {
  std::vector<double> frames;
  double peakMiB = 0;
};

FightRun ForkFight(bool held) {
  FightRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    RunFight(fds[1], held);
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::vector<double> buffer(kMeasuredFrames);
  size_t bytes = 0;
  char* out = reinterpret_cast<char*>(buffer.data());
  for (ssize_t n; (n = read(fds[0], out + bytes, buffer.size() * sizeof(double) - bytes)) > 0;)
    bytes += static_cast<size_t>(n);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (pid > 0) wait4(pid, &status, 0, &usage);
  buffer.resize(bytes / sizeof(double));
  run.frames = buffer;
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

// In a child too: a parent with a GL context of its own could not fork the
// next fight (the renderer's threads do not follow into the child).
double EmptyFrameSeconds() {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    double seconds = 0;
    {
      SceneWindow w(kBenchWidth, kBenchHeight);
      if (w.IsOpen()) {
        DrawBenchFrame(w, false);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kEmptyFrames; ++i) DrawBenchFrame(w, false);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  kEmptyFrames;
      }
    }
    if (write(fds[1], &seconds, sizeof seconds) < 0) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double seconds = 0;
  if (pid < 0 || read(fds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = 0;
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return seconds;
}

void FightFrames(benchmark::State& state, bool held) {
  const std::string mode = std::to_string(kBenchWidth) + "x" + std::to_string(kBenchHeight);
  std::vector<double> frames, peaks, barePeaks;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      barePeaks.push_back(RunToMark({KELVOX_BARE_PROGRAM, "offscreen", mode}).peakMiB);
      FightRun fight = ForkFight(held);
      if (fight.frames.size() < kMeasuredFrames / 2)
        return state.SkipWithError("the fight showed no frames (no off-screen OpenGL?)");
      frames.insert(frames.end(), fight.frames.begin(), fight.frames.end());
      peaks.push_back(fight.peakMiB);
    }
  }
  double empty = EmptyFrameSeconds();
  double mean = 0;
  for (double f : frames) mean += f;
  mean /= static_cast<double>(frames.size());
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  state.counters["frame_ms"] = 1000 * mean;
  state.counters["median_ms"] = 1000 * Median(frames);
  state.counters["p95_ms"] = 1000 * sorted[sorted.size() * 95 / 100];
  state.counters["fps"] = 1 / mean;
  if (empty > 0) state.counters["x_empty"] = mean / empty;
  state.counters["peak_MiB"] = Median(peaks);
  state.counters["peak_x_bare"] = Median(peaks) / Median(barePeaks);
}
void BM_FightFrame(benchmark::State& state) { FightFrames(state, true); }
void BM_FightFrameContactBlasts(benchmark::State& state) { FightFrames(state, false); }
BENCHMARK(BM_FightFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FightFrameContactBlasts)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
