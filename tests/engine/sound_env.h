// The engine as the game builds it for sound: registry, reporter, command
// line, event queue, fixed-step clock, state dump, VFS on a data directory,
// the sound renderer and loader plug-ins; frames run by dispatching the
// logic phase. Also a data directory the tests fill, and the decoded track.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/builtin_plugins.h"
#include "engine/api/clock.h"
#include "engine/api/cmdline.h"
#include "engine/api/dump.h"
#include "engine/api/event.h"
#include "engine/api/options.h"
#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "engine/api/sound.h"
#include "engine/api/vfs.h"
#include "engine/app/options.h"
#include "engine/sound/sound_renderer.h"
#include "engine/sound/vorbis_file.h"
#include "tests/support/temp_dir.h"

csPtr<iStateDumpRegistry> csCreateStateDumpRegistry();
iSndSysWrapper* csLoadSoundWrapper(iObjectRegistry* reg, const char* name, const char* file,
                                   int mode3d);

namespace sound_test {

namespace fs = std::filesystem;

constexpr const char* kTrackFile = "mesonbinder - worldrival - 03 - frost spill.ogg";
constexpr const char* kTrackPath = "/this/music/mesonbinder - worldrival - 03 - frost spill.ogg";
constexpr const char* kRendererId = "crystalspace.sndsys.renderer.software";
constexpr const char* kLoaderId = "crystalspace.sndsys.element.loader";
constexpr const char* kSoundLoaderMsgId = "crystalspace.sndsys.loader";
constexpr csTicks kFrameMs = 16;

inline fs::path RealTrack() { return fs::path(KELVOX_DATA_DIR) / "music" / kTrackFile; }

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The first `frames` frames of the track as a fresh decoder gives them.
inline std::vector<int16_t> DecodeTrackStart(size_t frames) {
  static const std::string bytes = ReadBytes(RealTrack());
  kelvox::sound::VorbisFile file;
  std::vector<int16_t> samples;
  if (!file.Open(bytes.data(), bytes.size())) return samples;
  samples.resize(frames * size_t(file.Format().channels));
  samples.resize(file.Read(samples.data(), frames) * size_t(file.Format().channels));
  return samples;
}

// Bytes read like an open file of the VFS, counting what is read from it.
class CountingFile : public scfImplementation<CountingFile, iFile> {
 public:
  explicit CountingFile(std::string bytes) : bytes(std::move(bytes)) {}
  const char* GetName() const override { return "/this/music/counted.ogg"; }
  size_t GetSize() const override { return bytes.size(); }
  size_t Read(char* out, size_t size) override {
    size_t n = std::min(size, bytes.size() - pos);
    std::copy_n(bytes.data() + pos, n, out);
    pos += n;
    bytesRead += n;
    largestRead = std::max(largestRead, size);
    return n;
  }
  size_t GetPos() const override { return pos; }
  bool SetPos(size_t to) override {
    if (to > bytes.size()) return false;
    pos = to;
    return true;
  }
  const char* GetLastError() const override { return ""; }

  size_t bytesRead = 0;    // over every read so far
  size_t largestRead = 0;  // the most one read asked for

 private:
  std::string bytes;
  size_t pos = 0;
};

// Every report, kept for the test to look at.
class ReportLog : public scfImplementation<ReportLog, iReporterListener> {
 public:
  struct Entry {
    int severity;
    std::string msgId;
    std::string text;
  };
  void Report(int severity, const char* msgId, const char* text) override {
    entries.push_back({severity, msgId ? msgId : "", text ? text : ""});
  }
  // Reports at `severity` or worse (a lower number).
  int CountAtLeast(int severity) const {
    int n = 0;
    for (const Entry& e : entries) n += e.severity <= severity;
    return n;
  }
  std::vector<Entry> entries;
};

class SoundEnvironment {
 public:
  // `options` go on the command line after the data directory.
  explicit SoundEnvironment(const fs::path& dataDir, const std::vector<std::string>& options = {}) {
    csRegisterEnginePlugins();
    registry = csCreateObjectRegistry();
    std::string dataOption = "--data-dir=" + dataDir.string();
    std::vector<const char*> argv = {"kelvox", dataOption.c_str()};
    for (const std::string& option : options) argv.push_back(option.c_str());
    csRef<iCommandLineParser> cmdline(csCreateCommandLineParser(int(argv.size()), argv.data()));
    registry->Register(cmdline, "iCommandLineParser");
    csFrameworkOptions parsed;
    std::string error;
    EXPECT_TRUE(csParseFrameworkOptions(int(argv.size()), argv.data(), parsed, error)) << error;
    csRegisterFrameworkOptions(registry, parsed);
    queue = csCreateEventQueue(registry);
    registry->Register(queue, "iEventQueue");
    clock = csCreateVirtualClock(kFrameMs);
    registry->Register(clock, "iVirtualClock");
    dumps = csCreateStateDumpRegistry();
    registry->Register(dumps, "iStateDumpRegistry");
    csRef<iPluginManager> plugins(csCreatePluginManager(registry));
    registry->Register(plugins, "iPluginManager");

    csRef<iReporter> reporter(csLoadPlugin<iReporter>(plugins, "crystalspace.utilities.reporter"));
    registry->Register(reporter, "iReporter");
    log.AttachNew(csPtr<ReportLog>(new ReportLog));
    reporter->AddListener(log);

    vfs = csLoadPlugin<iVFS>(plugins, "crystalspace.kernel.vfs");
    if (vfs) registry->Register(vfs, "iVFS");
    renderer = csLoadPlugin<iSndSysRenderer>(plugins, kRendererId);
    if (renderer) registry->Register(renderer, "iSndSysRenderer");
    csRef<iSndSysLoader> loader(csLoadPlugin<iSndSysLoader>(plugins, kLoaderId));
    if (loader) registry->Register(loader, "iSndSysLoader");
  }

  ~SoundEnvironment() {
    renderer = nullptr;
    vfs = nullptr;
    dumps = nullptr;
    clock = nullptr;
    queue->RemoveAllListeners();
    queue = nullptr;
    registry->Clear();
  }

  kelvox::sound::SoundRenderer* Internal() const {
    return dynamic_cast<kelvox::sound::SoundRenderer*>(static_cast<iSndSysRenderer*>(renderer));
  }

  iSndSysWrapper* Load(const char* name, const char* file) {
    return csLoadSoundWrapper(registry, name, file, CS_SND3D_DISABLE);
  }

  // One frame of the run loop, as far as sound is concerned.
  void RunFrame() {
    clock->Advance();
    iEvent ev;
    ev.Name = csEventNameRegistry::GetID(registry, csevents::kFrameLogic);
    queue->Dispatch(ev);
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) RunFrame();
  }

  // Runs frames about as often as the game would while real time passes,
  // for an output that plays in real time.
  void RunFramesFor(std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
    }
  }
  // Runs frames in real time until `done` holds; false when it still does
  // not after `limit`.
  bool RunFramesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
    }
    return true;
  }

  nlohmann::json Dump() {
    nlohmann::json root = nlohmann::json::object();
    dumps->DumpAll(root);
    return root;
  }

  csRef<iObjectRegistry> registry;
  csRef<iEventQueue> queue;
  csRef<iVirtualClock> clock;
  csRef<iStateDumpRegistry> dumps;
  csRef<iVFS> vfs;
  csRef<iSndSysRenderer> renderer;
  csRef<ReportLog> log;
};

// Plays the track the way the game's music does; returns the source.
inline csRef<iSndSysSource> StartMusic(SoundEnvironment& env, iSndSysWrapper* wrapper, float volume,
                                       int loopState) {
  csRef<iSndSysSource> source(env.renderer->CreateSource(wrapper->GetStream()));
  if (!source) return source;
  source->SetVolume(volume);
  wrapper->GetStream()->SetLoopState(loopState);
  wrapper->GetStream()->Unpause();
  return source;
}

}  // namespace sound_test
