#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/api/app_help.h"
#include "engine/api/appframework.h"
#include "engine/api/builtin_plugins.h"
#include "engine/api/clock.h"
#include "engine/api/cmdline.h"
#include "engine/api/dump.h"
#include "engine/api/graphics.h"
#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "engine/api/vfs.h"
#include "engine/app/data_fingerprint.h"
#include "engine/app/framework_state.h"
#include "engine/app/input_gate.h"
#include "engine/app/quit_signals.h"
#include "engine/app/run_files.h"

csPtr<iStateDumpRegistry> csCreateStateDumpRegistry();

namespace {

// A script is a few lines a frame; anything near this is not one.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;
// An hour of play at 60 frames a second is a few megabytes.
constexpr std::uintmax_t kMaxRecordBytes = 256u << 20;
// Input files are read this much at a time.
constexpr size_t kReadPiece = 64u << 10;
// The C library's own first seed: a recorded run draws what any run draws.
constexpr unsigned kRecordSeed = 1;

std::string& AppName() {
  static std::string name = "application";
  return name;
}

csApplicationHelp& AppHelp() {
  static csApplicationHelp help;
  return help;
}

std::function<void(unsigned long)>& FrameHook() {
  static std::function<void(unsigned long)> hook;
  return hook;
}

// Reads a file the player names (a script or a record) whole; `what` names
// it in messages.
bool ReadInputFile(const std::string& path, const char* what, std::uintmax_t maxBytes,
                   std::string& text, std::string& error) {
  const std::string cannot = std::string("cannot read ") + what + " '" + path + "': ";
  // A folder opens as a stream that reads nothing: it would pass as an
  // empty file.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = cannot + "it is a folder, not a file";
    return false;
  }
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > maxBytes) {
    error = cannot + "it is larger than " + std::to_string(maxBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = cannot + std::strerror(errno);
    return false;
  }
  // Read in pieces with the limit checked as it grows: a pipe, a device or
  // a FIFO has no size to check first, and may never end.
  text.clear();
  char piece[kReadPiece];
  while (in.read(piece, sizeof(piece)) || in.gcount() > 0) {
    text.append(piece, static_cast<size_t>(in.gcount()));
    if (text.size() > maxBytes) {
      text.clear();
      error = cannot + "it is larger than " + std::to_string(maxBytes >> 20) + " MB";
      return false;
    }
  }
  if (in.bad()) {
    error = cannot + "a read error";
    return false;
  }
  return true;
}

bool ReadScript(const std::string& path, std::vector<csScriptCommand>& commands,
                std::string& error) {
  std::string text;
  if (!ReadInputFile(path, "script", kMaxScriptBytes, text, error)) return false;
  if (!csParseScript(text, commands, error)) {
    error = "script '" + path + "', " + error;
    return false;
  }
  return true;
}

bool ReadRecording(const std::string& path, csInputRecording& recording, std::string& error) {
  std::string text;
  if (!ReadInputFile(path, "record", kMaxRecordBytes, text, error)) return false;
  if (!csParseRecording(text, recording, error)) {
    error = "record '" + path + "', " + error;
    return false;
  }
  return true;
}

// An argv for everyone downstream, pointing into `args`.
std::vector<char*> ArgvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// Reads the record a replay plays, or creates the one a recording writes,
// before anything opens. A replay takes the recorded canvas size, whatever
// --mode says: the pointer's pixels belong to it, and the renderer reads
// its size from the command line.
// What a replayed record says it was made on.
struct RecordOrigin {
  std::string dataSet, version;
};

bool SetUpRecord(std::vector<std::string>& args, csFrameworkOptions& options,
                 std::unique_ptr<csInputReplayer>& replayer,
                 std::unique_ptr<csInputRecorder>& recorder, RecordOrigin& recorded,
                 std::string& error) {
  if (!options.replayPath.empty()) {
    csInputRecording recording;
    if (!ReadRecording(options.replayPath, recording, error)) return false;
    recorded = {recording.dataSet, recording.version};
    options.width = recording.width;
    options.height = recording.height;
    std::erase_if(args, [](const std::string& a) { return a.rfind("--mode=", 0) == 0; });
    args.push_back("--mode=" + std::to_string(recording.width) + "x" +
                   std::to_string(recording.height));
    std::srand(recording.seed);
    if (recording.cut)
      csApplicationFramework::ReportWarning("record cut at frame %lu: replaying up to it",
                                            recording.end);
    replayer = std::make_unique<csInputReplayer>(std::move(recording));
  }
  if (!options.recordPath.empty()) {
    recorder = std::make_unique<csInputRecorder>();
    if (!recorder->Open(options.recordPath, kRecordSeed, options.width, options.height, error))
      return false;
    std::srand(kRecordSeed);
  }
  return true;
}

// Once the data set is mounted: a record being made notes what it is made
// on, and a record being replayed on anything else says so once, before
// the first frame (or, with --replay-strict, refuses to play).
bool CheckRecordOrigin(iObjectRegistry* reg, const csFrameworkOptions& options,
                       const RecordOrigin& recorded, csInputRecorder* recording) {
  if (!recording && options.replayPath.empty()) return true;
  csRef<iVFS> vfs(csQueryRegistry<iVFS>(reg));
  const RecordOrigin here{csDataFingerprint(vfs ? vfs->GetRealPath("/this") : ""),
                          AppHelp().version};
  if (recording) recording->SetOrigin(here.dataSet, here.version);
  if (options.replayPath.empty() || recorded.dataSet.empty()) return true;  // an older record
  if (recorded.dataSet == here.dataSet && recorded.version == here.version) return true;
  const std::string what = "the record '" + options.replayPath + "' was made with data " +
                           recorded.dataSet + " and version " + recorded.version +
                           ", this is data " + here.dataSet + " and version " + here.version;
  if (options.replayStrict) {
    csApplicationFramework::ReportError("%s; --replay-strict refuses to play it", what.c_str());
    return false;
  }
  csApplicationFramework::ReportWarning("%s: the replay may not follow the recorded game",
                                        what.c_str());
  return true;
}

}  // namespace

csFrameworkState& csGetFrameworkState() {
  static csFrameworkState state;
  return state;
}

void csSetFrameHook(std::function<void(unsigned long)> hook) { FrameHook() = std::move(hook); }

std::function<void()>& csPresentHook() {
  static std::function<void()> hook;
  return hook;
}
const std::function<void(unsigned long)>& csGetFrameHook() { return FrameHook(); }

void csRegisterEnginePlugins() {
  csRegisterReporterPlugins();
  csRegisterVfsPlugin();
  csRegisterGraphicsPlugins();
  csRegisterDocumentSystemPlugin();
  csRegisterEnginePlugin();
  csRegisterLoaderPlugin();
  csRegisterCollidePlugin();
  csRegisterSoundPlugins();
}

// ---- csInitializer ---------------------------------------------------------

iObjectRegistry* csInitializer::CreateEnvironment(int argc, const char* const argv[]) {
  csRegisterEnginePlugins();
  iObjectRegistry* reg = csCreateObjectRegistry().Release();
  csRef<iCommandLineParser> cmdline(csCreateCommandLineParser(argc, argv));
  reg->Register(cmdline, "iCommandLineParser");
  csRef<iEventQueue> queue(csCreateEventQueue(reg));
  reg->Register(queue, "iEventQueue");
  const csFrameworkOptions& opts = csGetFrameworkState().options;
  csRef<iVirtualClock> clock(csCreateVirtualClock(opts.fixedStepMs));
  reg->Register(clock, "iVirtualClock");
  csRef<iInputGate> gate(csCreateInputGate(reg));
  reg->Register(gate, "iInputGate");
  csRef<iStateDumpRegistry> dumps(csCreateStateDumpRegistry());
  reg->Register(dumps, "iStateDumpRegistry");
  csRef<iPluginManager> plugins(csCreatePluginManager(reg));
  reg->Register(plugins, "iPluginManager");
  return reg;
}

bool csInitializer::RequestPluginsV(iObjectRegistry* reg, va_list args) {
  csRef<iPluginManager> mgr(csQueryRegistry<iPluginManager>(reg));
  if (!mgr) return false;
  bool ok = true;
  while (const char* classId = va_arg(args, const char*)) {
    const char* itfName = va_arg(args, const char*);
    scfInterfaceID itfId = va_arg(args, scfInterfaceID);
    scfInterfaceVersion itfVersion = va_arg(args, scfInterfaceVersion);
    csRef<iBase> plugin(mgr->LoadPlugin(classId));
    void* itf = plugin ? plugin->QueryInterface(itfId, itfVersion) : nullptr;
    if (!itf) {
      csReport(reg, CS_REPORTER_SEVERITY_WARNING, "crystalspace.plugin.load",
               "could not load plug-in '%s' (%s)", classId, itfName);
      ok = false;
      continue;
    }
    plugin->DecRef();  // the query's reference
    reg->Register(plugin, itfName);
  }
  return ok;
}

bool csInitializer::RequestPlugins(iObjectRegistry* reg, ...) {
  va_list args;
  va_start(args, reg);
  bool ok = RequestPluginsV(reg, args);
  va_end(args);
  return ok;
}

bool csInitializer::OpenApplication(iObjectRegistry* reg) {
  csRef<iGraphics3D> g3d(csQueryRegistry<iGraphics3D>(reg));
  if (!g3d || !g3d->Open()) return false;
  if (csGetFrameworkState().script) csGetFrameworkState().script->AttachCanvas(g3d->GetDriver2D());
  if (csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(reg)) {
    iEvent ev;
    ev.Name = csEventNameRegistry::GetID(reg, csevents::kSystemOpen);
    q->Dispatch(ev);
  }
  return true;
}

void csInitializer::CloseApplication(iObjectRegistry* reg) {
  if (csGetFrameworkState().script) csGetFrameworkState().script->DetachCanvas();
  if (csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(reg)) {
    iEvent ev;
    ev.Name = csEventNameRegistry::GetID(reg, csevents::kSystemClose);
    q->Dispatch(ev);
  }
  if (csRef<iGraphics3D> g3d = csQueryRegistry<iGraphics3D>(reg)) g3d->Close();
}

void csInitializer::DestroyApplication(iObjectRegistry* reg) {
  if (!reg) return;
  CloseApplication(reg);
  if (csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(reg)) q->RemoveAllListeners();
  reg->Clear();
  reg->DecRef();
}

// ---- csApplicationFramework -----------------------------------------------

iObjectRegistry* csApplicationFramework::object_reg = nullptr;

csApplicationFramework::csApplicationFramework() = default;

csApplicationFramework::~csApplicationFramework() {
  csInitializer::DestroyApplication(object_reg);
  object_reg = nullptr;
  csGetFrameworkState().script.reset();
}

bool csApplicationFramework::OnInitialize(int, char*[]) { return true; }
void csApplicationFramework::OnExit() {}
void csApplicationFramework::OnCommandLineHelp() {}

void csApplicationFramework::SetPadStartKey(int rawCode) {
  if (!object_reg) return;
  if (csRef<iInputGate> gate = csQueryRegistry<iInputGate>(object_reg))
    gate->SetPadStartKey(rawCode);
}

void csApplicationFramework::SetApplicationName(const char* name) { AppName() = name ? name : ""; }
void csApplicationFramework::SetApplicationHelp(const csApplicationHelp& help) { AppHelp() = help; }
const char* csApplicationFramework::GetApplicationName() { return AppName().c_str(); }

bool csApplicationFramework::ReportError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  csReportV(object_reg, CS_REPORTER_SEVERITY_ERROR, AppName().c_str(), fmt, args);
  va_end(args);
  return false;
}

void csApplicationFramework::ReportWarning(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  csReportV(object_reg, CS_REPORTER_SEVERITY_WARNING, AppName().c_str(), fmt, args);
  va_end(args);
}

void csApplicationFramework::ReportInfo(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  csReportV(object_reg, CS_REPORTER_SEVERITY_NOTIFY, AppName().c_str(), fmt, args);
  va_end(args);
}

int csApplicationFramework::Main(int argcGiven, char* argvGiven[]) {
  csFrameworkState& state = csGetFrameworkState();
  state = csFrameworkState();
  // "--name value" is read as "--name=value" by everyone downstream.
  std::vector<std::string> args = csJoinOptionValues(argcGiven, argvGiven);
  std::vector<char*> argvJoined = ArgvOf(args);
  int argc = static_cast<int>(args.size());
  char** argv = argvJoined.data();

  std::string error;
  if (!csParseFrameworkOptions(argc, argv, state.options, error)) {
    ReportError("%s", error.c_str());
    return 1;
  }
  if (state.options.version && !state.options.help) {
    std::fputs(csFormatVersion(AppHelp()).c_str(), stdout);
    std::fflush(stdout);
    return 0;
  }
  std::vector<csScriptCommand> commands;
  bool scripted = !state.options.help && !state.options.scriptPath.empty();
  if (scripted && !ReadScript(state.options.scriptPath, commands, error)) {
    ReportError("%s", error.c_str());
    return 1;
  }

  if (!state.options.help && !csCheckRunFiles(state.options, commands, error)) {
    ReportError("%s", error.c_str());
    return 1;
  }

  std::unique_ptr<csInputReplayer> replayer;
  std::unique_ptr<csInputRecorder> recorder;
  RecordOrigin recorded;
  if (!state.options.help &&
      !SetUpRecord(args, state.options, replayer, recorder, recorded, error)) {
    ReportError("%s", error.c_str());
    return 1;
  }
  argvJoined = ArgvOf(args);
  argc = static_cast<int>(args.size());
  argv = argvJoined.data();

  kelvox::app::QuitSignals quitSignals;
  object_reg = csInitializer::CreateEnvironment(argc, argv);
  // The runner also watches presented images when there is no script.
  state.script = std::make_unique<csScriptRunner>(object_reg, std::move(commands));
  csRef<iInputGate> gate(csQueryRegistry<iInputGate>(object_reg));
  csInputRecorder* recording = recorder.get();  // the gate owns it from here
  if (recorder) gate->Record(std::move(recorder));
  if (replayer) gate->Replay(std::move(replayer));
  int status = 0;
  if (!OnInitialize(argc, argv)) {
    status = 1;
  } else if (state.options.help) {
    OnCommandLineHelp();
    std::fputs(csFormatHelp(AppHelp()).c_str(), stdout);
    std::fflush(stdout);
  } else if (!CheckRecordOrigin(object_reg, state.options, recorded, recording)) {
    status = 1;
  } else if (!Application()) {
    status = 2;
  } else if (int failed = state.script ? state.script->Failures() : 0) {
    ReportError("%d screenshot(s) or dump(s) of the script could not be written", failed);
    status = 3;
  } else if (std::string lines = state.script ? state.script->LinesNotReached() : "";
             !lines.empty()) {
    ReportError("the run ended before the script's screenshot or dump on line(s) %s",
                lines.c_str());
    status = 3;
  }
  if (!gate->FinishRecord(error)) {
    ReportError("%s", error.c_str());
    if (status == 0) status = 3;
  }
  OnExit();
  std::fflush(stdout);
  return status;
}
