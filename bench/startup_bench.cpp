// Start-up: from Main to the first presented image ("Loading...") and to
// the first frame of the run loop, beside a bare SDL2 program that opens an
// OpenGL window and presents one cleared frame. Both use the offscreen
// driver and run in this process, so the ratio compares like with like.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/app/framework_state.h"
#include "src/app.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Opens an offscreen GL 3.3 core window, clears, presents, closes.
double BareProgramSeconds() {
  auto start = Clock::now();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (context) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();
  }
  double seconds = Seconds(start, Clock::now());
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return seconds;
}

struct GameStartup {
  double firstImage = 0;
  double firstFrame = 0;
};

GameStartup GameSeconds() {
  GameStartup result;
  std::vector<std::string> args = {"kelvox", "--video=offscreen", "--fixed-step=16",
                                   "--data-dir=" KELVOX_DATA_DIR, "--frames=1"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  auto start = Clock::now();
  csPresentHook() = [&] {
    if (result.firstImage == 0) result.firstImage = Seconds(start, Clock::now());
  };
  csSetFrameHook([&](unsigned long frame) {
    if (frame == 1) result.firstFrame = Seconds(start, Clock::now());
  });
  {
    MainApp app;
    app.Main(static_cast<int>(argv.size()), argv.data());
  }
  csSetFrameHook(nullptr);
  csPresentHook() = nullptr;
  return result;
}

void BM_Startup(benchmark::State& state) {
  double bare = 0, image = 0, frame = 0;
  int runs = 0;
  for (auto _ : state) {
    bare += BareProgramSeconds();
    GameStartup game = GameSeconds();
    image += game.firstImage;
    frame += game.firstFrame;
    ++runs;
  }
  state.counters["bare_ms"] = 1000 * bare / runs;
  state.counters["first_image_ms"] = 1000 * image / runs;
  state.counters["first_frame_ms"] = 1000 * frame / runs;
  state.counters["first_image_vs_bare"] = image / bare;
  state.counters["first_frame_vs_bare"] = frame / bare;
}
BENCHMARK(BM_Startup)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
