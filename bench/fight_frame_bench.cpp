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
// BM_FightFrameLookAgainstPlain changes the held fight's look every few
// frames between the one the renderer chose and a plain one (no
// characters' shadows, no detail texture on the ground, edges jagged), and
// reports what the look costs against the plain (the medians' ratios);
// BM_FightFrameSmoothedLookAgainstPlain the same with edges smoothed.
//
// BM_FightFrameContactBlastsNearFade lets the blasts go off and changes,
// every few frames, whether particles fade out near the eye
// (engine/render/particle_near.h): "fade_x_none" is the frame with the fade
// against the frame without it (the medians' ratio), "blast_fade_x_none"
// the same over the frames with a blast round the player.
//
// BM_FightFramePaced holds the fight too, but leaves the frames as the game
// paces them: each present waits for the frame before the one it shows, so
// the next frame is built while the last is drawn. A frame's time there is
// the time between two presents, each after a finished frame: what a
// player's frame rate is. The other runs finish every frame before the
// next begins.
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
#include "engine/render/render_settings.h"
#include "engine/render/scene_drawer.h"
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

// Frames the look stays the same in a fight that changes it; the first of
// each span is not counted (it may set up what the look needs).
constexpr unsigned long kLookSpan = 6;

// What a fight is run for: held or with contact blasts; with the full look
// all through, or changing between it and the plain one every few frames,
// so that both are measured on the same machine at the same moments.
struct FightKind {
  bool held = true;
  bool changingLooks = false;
  bool smoothedLook = false;  // the full look with edges smoothed, whatever the renderer chose
  bool paced = false;         // no finish of our own between frames
  // The look that changes is the near fade of particles: on, or off in
  // the "plain" frames.
  bool nearFadeTurns = false;
};

// One measured frame: its time to the finished image, the process's CPU
// time in it (all threads), and whether it had the plain look.
struct FrameSample {
  double wall = 0, cpu = 0;
  bool plain = false;
  bool blast = false;  // a big blast round the player is alight
};

// The look a player gets, or the plain one (no shadows, no detail texture
// on the ground, edges left jagged).
void SetLook(kelvox::render::RenderSettings& settings, bool plain, bool smoothEdges) {
  settings.blobShadows = !plain;
  settings.detailTextures = !plain;
  settings.smoothEdges = !plain && smoothEdges;
}

struct FrameworkRegistry : csApplicationFramework {
  static iObjectRegistry* Get() { return object_reg; }
};
iObjectRegistry* Registry() { return FrameworkRegistry::Get(); }
// The switches the game's renderer draws with.
kelvox::render::RenderSettings& RendererSettings() {
  csRef<iGraphics3D> g3d = csQueryRegistry<iGraphics3D>(Registry());
  return csRef<iSceneDrawer>(scfQueryInterface<iSceneDrawer>(g3d))->Settings();
}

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

// Whether a big blast's smoke is still about: its entity lives as long.
bool BigBlastAlight() { return PhysicalLayer()->FindEntity("bigexplosion") != nullptr; }

void KeepAlive() {
  csRef<iCelPlLayer> pl = PhysicalLayer();
  csRef<iPcProperties> p(celQueryPropertyClassEntity<iPcProperties>(pl->FindEntity("player")));
  if (p) p->SetProperty("lives", 1000L);
}

// In the child: runs the fight and writes the measured frame times to `fd`.
void RunFight(int fd, FightKind kind) {
  const bool held = kind.held;
  using Clock = std::chrono::steady_clock;
  setenv("ALSOFT_DRIVERS", "null", 0);
  const unsigned long first = kPopulate + kSettleFrames, last = first + kMeasuredFrames;
  std::string script;
  if (const char* shot = std::getenv("KELVOX_BENCH_SHOT")) {
    script = (std::filesystem::temp_directory_path() / "kelvox_fight_frame_bench.txt").string();
    std::ofstream(script) << last - 1 << " screenshot " << shot
                          << (!held                ? ".blasts.png"
                              : kind.changingLooks ? ".looks.png"
                                                   : "")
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
  std::vector<FrameSample> frames;
  frames.reserve(kMeasuredFrames);
  Clock::time_point previous;
  double previousCpu = 0;
  MainApp app;
  std::vector<Enemy> enemies;
  bool fullSmoothing = false;
  kelvox::render::RenderSettings* settings = nullptr;  // the renderer's, once it is open
  auto plainIn = [&](unsigned long frame) {
    return kind.changingLooks && (frame - first) / kLookSpan % 2 == 1;
  };
  app.SetFrameHook([&](unsigned long frame) {
    if (frame == kAskForGame)
      celSendMessage(PhysicalLayer(), PhysicalLayer()->FindEntity("menu"), "enter_game", nullptr);
    if (frame < kPopulate) return;
    if (frame == kPopulate) {
      enemies = Populate();
      // What the renderer chose for itself when it opened.
      settings = &RendererSettings();
      fullSmoothing = settings->smoothEdges;
    }
    if (held) HoldBack(enemies);
    KeepAlive();
    if (frame % kExplosionEvery == 0) Explode(frame);
    if (frame < first) return;
    if (!kind.paced) glFinish();  // the previous frame's image is done
    const Clock::time_point now = Clock::now();
    const double cpu = ProcessCpuSeconds();
    // The frame just finished was drawn with the look set a frame before.
    const unsigned long drawn = frame - 1;
    if (frame > first && (!kind.changingLooks || (drawn - first) % kLookSpan != 0))
      frames.push_back({std::chrono::duration<double>(now - previous).count(), cpu - previousCpu,
                        plainIn(drawn), BigBlastAlight()});
    previous = now;
    previousCpu = cpu;
    if (kind.nearFadeTurns)
      settings->nearParticleFade = !plainIn(frame);
    else if (kind.changingLooks)
      SetLook(*settings, plainIn(frame), fullSmoothing || kind.smoothedLook);
  });
  int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, STDOUT_FILENO);
  app.Main(static_cast<int>(argv.size()), argv.data());
  enemies.clear();
  if (!script.empty()) std::remove(script.c_str());
  if (write(fd, frames.data(), frames.size() * sizeof(FrameSample)) < 0) _exit(1);
}

struct FightRun {
  std::vector<FrameSample> frames;
  double peakMiB = 0;
};

FightRun ForkFight(FightKind kind) {
  FightRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    RunFight(fds[1], kind);
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::vector<FrameSample> buffer(kMeasuredFrames);
  size_t bytes = 0;
  char* out = reinterpret_cast<char*>(buffer.data());
  for (ssize_t n; (n = read(fds[0], out + bytes, buffer.size() * sizeof(FrameSample) - bytes)) > 0;)
    bytes += static_cast<size_t>(n);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (pid > 0) wait4(pid, &status, 0, &usage);
  buffer.resize(bytes / sizeof(FrameSample));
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

// The wall and CPU times of the frames with one look (plain or not).
void Split(const std::vector<FrameSample>& frames, bool plain, std::vector<double>& wall,
           std::vector<double>& cpu, bool blastsOnly = false) {
  for (const FrameSample& f : frames)
    if (f.plain == plain && (f.blast || !blastsOnly)) {
      wall.push_back(f.wall);
      cpu.push_back(f.cpu);
    }
}

void FightFrames(benchmark::State& state, FightKind kind) {
  const std::string mode = std::to_string(kBenchWidth) + "x" + std::to_string(kBenchHeight);
  std::vector<FrameSample> all;
  std::vector<double> peaks, barePeaks;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      barePeaks.push_back(RunToMark({KELVOX_BARE_PROGRAM, "offscreen", mode}).peakMiB);
      FightRun fight = ForkFight(kind);
      if (fight.frames.size() < kMeasuredFrames / 2)
        return state.SkipWithError("the fight showed no frames (no off-screen OpenGL?)");
      all.insert(all.end(), fight.frames.begin(), fight.frames.end());
      peaks.push_back(fight.peakMiB);
    }
  }
  std::vector<double> frames, cpus;
  Split(all, false, frames, cpus);
  if (kind.nearFadeTurns) {
    std::vector<double> none, noneCpus, blast, blastCpus, blastNone, blastNoneCpus;
    Split(all, true, none, noneCpus);
    Split(all, false, blast, blastCpus, true);
    Split(all, true, blastNone, blastNoneCpus, true);
    state.counters["fade_median_ms"] = 1000 * Median(frames);
    state.counters["none_median_ms"] = 1000 * Median(none);
    state.counters["fade_x_none"] = Median(frames) / Median(none);
    state.counters["fade_cpu_x_none"] = Median(cpus) / Median(noneCpus);
    state.counters["blast_frames"] = static_cast<double>(blast.size() + blastNone.size());
    if (!blast.empty() && !blastNone.empty()) {
      state.counters["blast_fade_median_ms"] = 1000 * Median(blast);
      state.counters["blast_none_median_ms"] = 1000 * Median(blastNone);
      state.counters["blast_fade_x_none"] = Median(blast) / Median(blastNone);
    }
    return;
  }
  if (kind.changingLooks) {
    std::vector<double> plainFrames, plainCpus;
    Split(all, true, plainFrames, plainCpus);
    state.counters["plain_median_ms"] = 1000 * Median(plainFrames);
    state.counters["median_ms"] = 1000 * Median(frames);
    state.counters["look_x_plain"] = Median(frames) / Median(plainFrames);
    state.counters["look_cpu_x_plain"] = Median(cpus) / Median(plainCpus);
    return;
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
  state.counters["cpu_ms"] = 1000 * Median(cpus);  // all threads
  state.counters["fps"] = 1 / mean;
  if (empty > 0) state.counters["x_empty"] = mean / empty;
  state.counters["peak_MiB"] = Median(peaks);
  state.counters["peak_x_bare"] = Median(peaks) / Median(barePeaks);
}
void BM_FightFrame(benchmark::State& state) { FightFrames(state, {true, false}); }
void BM_FightFrameContactBlasts(benchmark::State& state) { FightFrames(state, {false, false}); }
void BM_FightFrameLookAgainstPlain(benchmark::State& state) { FightFrames(state, {true, true}); }
void BM_FightFrameSmoothedLookAgainstPlain(benchmark::State& state) {
  FightFrames(state, {true, true, true});
}
void BM_FightFrameContactBlastsNearFade(benchmark::State& state) {
  FightKind kind{false, true};
  kind.nearFadeTurns = true;
  FightFrames(state, kind);
}
void BM_FightFramePaced(benchmark::State& state) {
  FightKind paced;
  paced.paced = true;
  FightFrames(state, paced);
}
BENCHMARK(BM_FightFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FightFrameContactBlasts)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FightFrameLookAgainstPlain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FightFrameSmoothedLookAgainstPlain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FightFrameContactBlastsNearFade)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FightFramePaced)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
