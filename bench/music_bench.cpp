// The per-frame cost of keeping the level music fed: ten minutes of play at
// 60 frames a second, the virtual clock stepping 16 ms a frame, against the
// 16.7 ms budget of a frame.
//
// The output is OpenAL Soft's loopback device, made to play exactly the
// 16 ms of each frame right after it, so that the renderer refills its queue
// as it would on a sound card. The mixing runs on the audio thread in the
// game and is left out; timed is the logic-phase event, the whole work the
// sound renderer adds to a frame.
//
// The ten minutes are played three times. Every run does the same work at
// the same frame (decoding and the output are deterministic), while another
// process taking the core for a scheduler slice lands on a different frame
// each time; so a frame's cost is the least of its three times. Reported in
// percent of the budget: the mean, the 99th percentile and the worst frame,
// and, for comparison, the worst single time seen in any run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/api/builtin_plugins.h"
#include "engine/api/clock.h"
#include "engine/api/cmdline.h"
#include "engine/api/event.h"
#include "engine/api/options.h"
#include "engine/api/plugin.h"
#include "engine/api/vfs.h"
#include "engine/sound/al_device.h"
#include "engine/sound/sound_renderer.h"

iSndSysWrapper* csLoadSoundWrapper(iObjectRegistry* reg, const char* name, const char* file,
                                   int mode3d);

namespace {

using kelvox::sound::AlDevice;
using kelvox::sound::SoundRenderer;

constexpr const char* kTrack = "/this/music/mesonbinder - worldrival - 03 - frost spill.ogg";
constexpr int kFrames = 36000;  // ten minutes at 60 Hz
constexpr int kRuns = 3;
constexpr csTicks kStepMs = 16;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kOutputFrequency = 44100;
constexpr float kMusicVolume = 0.25f;
constexpr double kP99 = 0.99;

double Percent(double ms) { return 100.0 * ms / kBudgetMs; }

struct RunResult {
  bool ok = false;
  std::string error;
  int underruns = 0;
  long positionError = 0;  // the stream's position less the output's, in frames
  double laps = 0.0;
};

// Plays the music for kFrames frames; the time of each frame's logic phase
// goes to `frameMs`.
RunResult PlayTenMinutes(std::vector<double>& frameMs) {
  RunResult result;
  csRef<iObjectRegistry> registry(csCreateObjectRegistry());
  std::string dataOption = std::string("--data-dir=") + KELVOX_DATA_DIR;
  const char* argv[] = {"music_bench", dataOption.c_str()};
  csRef<iCommandLineParser> cmdline(csCreateCommandLineParser(2, argv));
  registry->Register(cmdline, "iCommandLineParser");
  csFrameworkOptions options;
  options.dataDir = KELVOX_DATA_DIR;
  csRegisterFrameworkOptions(registry, options);
  csRef<iEventQueue> queue(csCreateEventQueue(registry));
  registry->Register(queue, "iEventQueue");
  csRef<iVirtualClock> clock(csCreateVirtualClock(kStepMs));
  registry->Register(clock, "iVirtualClock");
  csRef<iPluginManager> plugins(csCreatePluginManager(registry));
  registry->Register(plugins, "iPluginManager");
  csRef<iVFS> vfs(csLoadPlugin<iVFS>(plugins, "crystalspace.kernel.vfs"));
  registry->Register(vfs, "iVFS");
  csRef<iSndSysLoader> loader(
      csLoadPlugin<iSndSysLoader>(plugins, "crystalspace.sndsys.element.loader"));
  registry->Register(loader, "iSndSysLoader");

  std::unique_ptr<AlDevice> output = AlDevice::OpenLoopback(kOutputFrequency);
  if (!output) {
    result.error = "OpenAL Soft has no loopback device";
    return result;
  }
  AlDevice* device = output.get();
  csRef<SoundRenderer> renderer;
  renderer.AttachNew(csPtr<SoundRenderer>(new SoundRenderer(std::move(output))));
  renderer->Initialize(registry);
  registry->Register(static_cast<iSndSysRenderer*>(renderer), "iSndSysRenderer");

  iSndSysWrapper* music = csLoadSoundWrapper(registry, "music", kTrack, CS_SND3D_DISABLE);
  csRef<iSndSysSource> source;
  if (music) source = renderer->CreateSource(music->GetStream());
  if (!source) {
    result.error = "the music did not load";
    return result;
  }
  iSndSysStream* stream = music->GetStream();
  source->SetVolume(kMusicVolume);
  stream->SetLoopState(CS_SNDSYS_STREAM_LOOP);
  stream->Unpause();

  iEvent logic;
  logic.Name = csEventNameRegistry::GetID(registry, csevents::kFrameLogic);
  std::vector<float> mix;
  uint64_t scaledRest = 0;  // output frames times 1000 not played yet
  uint64_t heard = 0;
  for (int f = 0; f < kFrames; ++f) {
    clock->Advance();
    auto t0 = std::chrono::steady_clock::now();
    queue->Dispatch(logic);
    auto t1 = std::chrono::steady_clock::now();
    frameMs[size_t(f)] = std::chrono::duration<double, std::milli>(t1 - t0).count();

    uint64_t scaled = uint64_t(clock->GetElapsedTicks()) * kOutputFrequency + scaledRest;
    int frames = int(scaled / 1000);
    scaledRest = scaled % 1000;
    mix.resize(size_t(frames) * 2);
    device->RenderFrames(mix.data(), frames);
    heard += uint64_t(frames);
  }
  queue->Dispatch(logic);  // tells the stream of the last frame's output; not timed

  const size_t count = stream->GetFrameCount();
  result.ok = true;
  result.underruns = renderer->UnderrunCount();
  result.positionError = long(stream->GetPosition()) - long(heard % count);
  result.laps = double(heard) / double(count);
  renderer->RemoveSource(source);
  source = nullptr;
  queue->RemoveAllListeners();
  registry->Clear();
  return result;
}

void BM_MusicFeeding(benchmark::State& state) {
  csRegisterEnginePlugins();
  for (auto _ : state) {
    std::vector<double> leastMs(kFrames, 1e9);
    std::vector<double> runMs(kFrames);
    double worstSingle = 0.0;
    RunResult result;
    for (int run = 0; run < kRuns; ++run) {
      result = PlayTenMinutes(runMs);
      if (!result.ok) {
        state.SkipWithError(result.error.c_str());
        return;
      }
      for (size_t f = 0; f < runMs.size(); ++f) {
        leastMs[f] = std::min(leastMs[f], runMs[f]);
        worstSingle = std::max(worstSingle, runMs[f]);
      }
    }
    double total = 0.0;
    for (double ms : leastMs) total += ms;
    std::vector<double> sorted = leastMs;
    std::sort(sorted.begin(), sorted.end());

    state.SetIterationTime(total / 1000.0);
    state.counters["mean_pct"] = Percent(total / kFrames);
    state.counters["p99_pct"] = Percent(sorted[size_t(kP99 * (kFrames - 1))]);
    state.counters["worst_pct"] = Percent(sorted.back());
    state.counters["worst_single_run_pct"] = Percent(worstSingle);
    state.counters["underruns"] = result.underruns;
    state.counters["position_error_frames"] = double(result.positionError);
    state.counters["laps"] = result.laps;
  }
}

BENCHMARK(BM_MusicFeeding)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
