// The cost of a frame at 1280x720 on the off-screen driver (Mesa's
// llvmpipe on our machines): an empty frame (clear and present), the start
// menu's scene and the level's scene from their start positions, at full
// resolution and with the 3D at half resolution. Each scene reports its
// time as a ratio to the empty frame measured in the same run: "x_empty"
// for wall time and "cpu_x_empty" for the CPU time of all the process's
// threads (steadier when other work shares the machine). The goal for the
// level is 4 or less.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/bench_frame.h"

namespace {

// One frame's mean cost.
struct Cost {
  double wall = 0;  // seconds
  double cpu = 0;   // seconds of CPU over all threads
};
// The empty frame's, set by the first benchmark.
Cost emptyFrame;

SceneWindow& Window() {
  static SceneWindow window(kBenchWidth, kBenchHeight);
  return window;
}

Cost TimeFrames(benchmark::State& state, SceneWindow& w, bool scene) {
  DrawBenchFrame(w, scene);  // uploads and first-use costs stay out of the timing
  auto start = std::chrono::steady_clock::now();
  double cpuStart = ProcessCpuSeconds();
  for (auto _ : state) DrawBenchFrame(w, scene);
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  double cpu = ProcessCpuSeconds() - cpuStart;
  auto n = static_cast<double>(state.iterations());
  return n > 0 ? Cost{spent.count() / n, cpu / n} : Cost{};
}

void EmptyFrame(benchmark::State& state) {
  SceneWindow& w = Window();
  if (!w.IsOpen()) return state.SkipWithError("no off-screen OpenGL context");
  emptyFrame = TimeFrames(state, w, false);
  state.counters["ms"] = emptyFrame.wall * 1000;
}

void SceneFrame(benchmark::State& state, const char* map, const char* region, float scale) {
  SceneWindow& w = Window();
  if (!w.IsOpen()) return state.SkipWithError("no off-screen OpenGL context");
  if (iRegion* old = w.engine->FindRegion(region)) w.engine->RemoveRegion(old);
  if (!w.LoadMap(map, region)) return state.SkipWithError("the map does not load");
  w.view->SetResolutionScale(scale);
  Cost cost = TimeFrames(state, w, true);
  w.view->SetResolutionScale(1.0f);
  state.counters["ms"] = cost.wall * 1000;
  if (emptyFrame.wall > 0) state.counters["x_empty"] = cost.wall / emptyFrame.wall;
  if (emptyFrame.cpu > 0) state.counters["cpu_x_empty"] = cost.cpu / emptyFrame.cpu;
}

// Full resolution, and the 3D at half resolution each way (as a software
// rasteriser would best be run).
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, Menu, "/this/level/startmenu", "menu", 1.0f)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, Level, "/this/level/world", "level", 1.0f)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, MenuHalfScale, "/this/level/startmenu", "menu", 0.5f)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, LevelHalfScale, "/this/level/world", "level", 0.5f)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
