// The change from the menu to the level at 1280x720 on the off-screen
// driver: the real program runs, a script presses Return in the menu, and
// the change is timed from the start of the frame that reads the request
// to the last image that frame presents (its first level frame), finished:
// glFinish waits for the renderer before the clock is read. That
// frame is the one that also presents the loading message, so it is the
// frame with more than one image. The result is a ratio to an empty frame
// (clear and present) measured in the same run. Every run is a new
// program, so the change timed is its first one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_frame.h"
#include "src/app.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEmptyFrames = 200;
constexpr unsigned long kReturnFrame = 5;  // the menu has drawn a few frames by then
constexpr unsigned long kRunFrames = 10;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

double EmptyFrameSeconds() {
  SceneWindow w(kBenchWidth, kBenchHeight);
  if (!w.IsOpen()) return 0;
  DrawBenchFrame(w, false);
  auto start = Clock::now();
  for (int i = 0; i < kEmptyFrames; ++i) DrawBenchFrame(w, false);
  return Seconds(start, Clock::now()) / kEmptyFrames;
}

struct FrameTimes {
  Clock::time_point start;
  Clock::time_point lastPresent;
  int presents = 0;
};

// Runs the game through one change of world; 0 when no frame showed it.
double WorldChangeSeconds(const std::string& scriptPath) {
  std::vector<std::string> args = {
      "kelvox",
      "--video=offscreen",
      "--mode=" + std::to_string(kBenchWidth) + "x" + std::to_string(kBenchHeight),
      "--fixed-step=16",
      "--data-dir=" KELVOX_DATA_DIR,
      "--script=" + scriptPath,
      "--frames=" + std::to_string(kRunFrames)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());

  std::vector<FrameTimes> frames(kRunFrames + 2);
  unsigned long current = 0;
  {
    MainApp app;
    app.SetFrameHook([&](unsigned long frame) {
      current = frame;
      if (frame < frames.size()) frames[frame].start = Clock::now();
    });
    app.SetPresentHook([&] {
      if (current < frames.size()) {
        glFinish();
        frames[current].lastPresent = Clock::now();
        ++frames[current].presents;
      }
    });
    app.Main(static_cast<int>(argv.size()), argv.data());
  }

  for (unsigned long f = kReturnFrame; f < frames.size(); ++f)
    if (frames[f].presents > 1) return Seconds(frames[f].start, frames[f].lastPresent);
  return 0;
}

void BM_WorldChange(benchmark::State& state) {
  const std::string scriptPath =
      (std::filesystem::temp_directory_path() / "kelvox_world_change_bench.txt").string();
  {
    std::ofstream script(scriptPath);
    script << kReturnFrame << " key down return\n" << kReturnFrame + 1 << " key up return\n";
  }
  double empty = EmptyFrameSeconds();
  if (empty <= 0) return state.SkipWithError("no off-screen OpenGL context");
  double change = 0;
  int runs = 0;
  for (auto _ : state) {
    double seconds = WorldChangeSeconds(scriptPath);
    if (seconds <= 0) return state.SkipWithError("the level was never shown");
    change += seconds;
    ++runs;
  }
  std::remove(scriptPath.c_str());
  state.counters["empty_ms"] = 1000 * empty;
  state.counters["change_ms"] = 1000 * change / runs;
  state.counters["x_empty"] = change / runs / empty;
}
BENCHMARK(BM_WorldChange)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
