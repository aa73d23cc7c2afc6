// Start-up as the player sees it: the whole game process, from fork and
// exec to its first menu frame finished (the run loop's frame 1; frame 0
// is the loading message), beside bench/bare_gl, a bare SDL2 program that
// presents one cleared frame, started the same way. Both use the
// off-screen driver at the same size and run interleaved; each figure is
// the median of the runs and the ratio is taken in this one run.
// KELVOX_GAME=path times another build of the game (a before and after).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_process.h"

namespace {

constexpr int kRuns = 7;
constexpr const char* kMode = "1024x768";  // the game's default canvas

void BM_StartupToMenuFrame(benchmark::State& state) {
  const std::string script =
      (std::filesystem::temp_directory_path() / "kelvox_startup_bench.txt").string();
  {
    std::ofstream out(script);
    out << "1 mark\n";
  }
  setenv("ALSOFT_DRIVERS", "null", 0);  // no sound device needed
  const char* other = std::getenv("KELVOX_GAME");
  const std::vector<std::string> game = {other ? other : KELVOX_PROGRAM,
                                         "--video=offscreen",
                                         std::string("--mode=") + kMode,
                                         "--fixed-step=16",
                                         "--frames=1",
                                         "--data-dir=" KELVOX_DATA_DIR,
                                         "--script=" + script};
  const std::vector<std::string> bare = {KELVOX_BARE_PROGRAM, "offscreen", kMode};
  std::vector<double> bareSeconds, gameSeconds, bareMiB, gameMiB;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      ProcessRun b = RunToMark(bare);
      ProcessRun g = RunToMark(game);
      if (b.secondsToMark <= 0 || g.secondsToMark <= 0)
        return state.SkipWithError("a program showed no frame (no off-screen OpenGL?)");
      bareSeconds.push_back(b.secondsToMark);
      gameSeconds.push_back(g.secondsToMark);
      bareMiB.push_back(b.peakMiB);
      gameMiB.push_back(g.peakMiB);
    }
  }
  std::remove(script.c_str());
  state.counters["bare_ms"] = 1000 * Median(bareSeconds);
  state.counters["game_ms"] = 1000 * Median(gameSeconds);
  state.counters["x_bare"] = Median(gameSeconds) / Median(bareSeconds);
  state.counters["peak_MiB"] = Median(gameMiB);
  state.counters["peak_x_bare"] = Median(gameMiB) / Median(bareMiB);
}
BENCHMARK(BM_StartupToMenuFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
