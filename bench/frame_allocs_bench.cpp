// Allocations of the frame loop: the real game in its level (null video
// driver, fixed steps), warmed up, then every operator new of a hundred
// frames counted. The steady state should allocate nothing; the counters say
// how far it is from that: allocations and bytes a frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/quiet_stdout.h"
#include "entity/api/pl.h"
#include "src/app.h"

namespace {

constexpr unsigned long kAskForGame = 2;
// The level is loaded and everyone has landed and started moving by then.
constexpr unsigned long kWarmUpFrames = 240;
constexpr unsigned long kCountedFrames = 100;

std::atomic<bool> counting{false};
std::atomic<unsigned long> allocations{0};
std::atomic<unsigned long> bytes{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(size, std::memory_order_relaxed);
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

struct FrameworkRegistry : csApplicationFramework {
  static iObjectRegistry* Get() { return object_reg; }
};

void BM_LevelFrameAllocations(benchmark::State& state) {
  setenv("ALSOFT_DRIVERS", "null", 0);  // no sound device needed
  const unsigned long last = kWarmUpFrames + kCountedFrames;
  std::vector<std::string> args = {"kelvox", "--video=null", "--fixed-step=16",
                                   "--data-dir=" KELVOX_DATA_DIR,
                                   "--frames=" + std::to_string(last + 1)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    allocations = 0;
    bytes = 0;
    MainApp app;
    app.SetFrameHook([&](unsigned long frame) {
      if (frame == kAskForGame) {
        csRef<iCelPlLayer> pl(csQueryRegistry<iCelPlLayer>(FrameworkRegistry::Get()));
        celSendMessage(pl, pl->FindEntity("menu"), "enter_game", nullptr);
      }
      // The hook runs at the start of a frame: counting from the start of
      // the first counted frame to the start of the one after the last.
      if (frame == kWarmUpFrames) counting = true;
      if (frame == last) counting = false;
    });
    {
      QuietStdout quiet;
      app.Main(static_cast<int>(args.size()), argv.data());
    }
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations.load()) / static_cast<double>(kCountedFrames);
  state.counters["bytes_per_frame"] =
      static_cast<double>(bytes.load()) / static_cast<double>(kCountedFrames);
}

}  // namespace

// Every allocation of the program goes through these while counting.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK(BM_LevelFrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
