/*
 * Builds, runs and takes down the environment an application lives in. Main checks the options,
 * the script and the record files, then creates an object registry holding the shared services,
 * and calls OnInitialize, Application and OnExit in that order. Services find each other through
 * the registry, and the state of one run hangs on it as csFrameworkRun. The csInitializer
 * functions work on a registry they are given, while csApplicationFramework keeps its own in the
 * static object_reg, which its destructor destroys.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/api/app_help.h"
#include "engine/api/appframework.h"
#include "engine/api/builtin_plugins.h"
#include "engine/api/clock.h"
#include "engine/api/cmdline.h"
#include "engine/api/dump.h"
#include "engine/api/graphics.h"
#include "engine/api/options.h"
#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "engine/app/crash_note.h"
#include "engine/app/framework_run.h"
#include "engine/app/input_gate.h"
#include "engine/app/options.h"
#include "engine/app/quit_signals.h"
#include "engine/app/run_files.h"
#include "engine/app/run_inputs.h"
#include "engine/app/settings_store.h"

csPtr<iStateDumpRegistry> csCreateStateDumpRegistry();

namespace {

// A static inside a function is made at first use, so the name can be set even while other files'
// static objects are being constructed.
std::string& AppName() {
  static std::string name = "application";
  return name;
}

csApplicationHelp& AppHelp() {
  static csApplicationHelp help;
  return help;
}

constexpr const char* kRunTag = "kelvox.framework.run";

// An argv for everyone downstream, pointing into `args`.
std::vector<char*> ArgvOf(std::vector<std::string>& args) {
  // The pointers reach into the strings of `args`, so the result must be made again whenever
  // `args` changes. The closing null is what C code expects at the end of an argv; it is not
  // counted in argc.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// The environment of checked options: what Main and CreateEnvironment share.
iObjectRegistry* CreateEnvironmentWith(const csFrameworkOptions& options, int argc,
                                       const char* const argv[]) {
  csRegisterEnginePlugins();
  // Release passes the creation reference to the caller, who gives it back through
  // DestroyApplication.
  iObjectRegistry* reg = csCreateObjectRegistry().Release();
  csRegisterFrameworkOptions(reg, options);
  csRef<iCommandLineParser> cmdline(csCreateCommandLineParser(argc, argv));
  reg->Register(cmdline, "iCommandLineParser");
  csRef<iEventQueue> queue(csCreateEventQueue(reg));
  reg->Register(queue, "iEventQueue");
  csRef<iVirtualClock> clock(csCreateVirtualClock(options.fixedStepMs));
  reg->Register(clock, "iVirtualClock");
  csRef<iInputGate> gate(csCreateInputGate(reg));
  reg->Register(gate, "iInputGate");
  csRef<iStateDumpRegistry> dumps(csCreateStateDumpRegistry());
  reg->Register(dumps, "iStateDumpRegistry");
  csRef<iPluginManager> plugins(csCreatePluginManager(reg));
  reg->Register(plugins, "iPluginManager");
  return reg;
}

}  // namespace

// Returns a plain pointer: the registry's reference keeps the run alive after the local one goes,
// so the pointer must not be used once the registry has been cleared.
csFrameworkRun* csFrameworkRun::Create(iObjectRegistry* reg) {
  csRef<csFrameworkRun> run;
  run.AttachNew(csPtr<csFrameworkRun>(new csFrameworkRun));
  reg->Register(run, kRunTag);
  return run;  // the registry keeps it
}

// Null for a null registry and for an environment made by CreateEnvironment, which has no run;
// callers have to check.
csFrameworkRun* csFrameworkRun::Of(iObjectRegistry* reg) {
  return reg ? dynamic_cast<csFrameworkRun*>(reg->Get(kRunTag)) : nullptr;
}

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

iObjectRegistry* csInitializer::CreateEnvironment(int argc, const char* const argv[],
                                                  std::string& error) {
  csFrameworkOptions options;
  // Checked before anything is created, so a failure leaves nothing to destroy.
  if (!csParseFrameworkOptions(argc, argv, options, error)) return nullptr;
  return CreateEnvironmentWith(options, argc, argv);
}

bool csInitializer::RequestPluginsV(iObjectRegistry* reg, va_list args) {
  csRef<iPluginManager> mgr(csQueryRegistry<iPluginManager>(reg));
  if (!mgr) return false;
  bool ok = true;
  // The arguments come in groups of four (class id, interface name, interface id, version), and a
  // null class id ends them. A group is read completely before anything can fail, so `continue`
  // lands on the start of the next one.
  while (const char* classId = va_arg(args, const char*)) {
    const char* itfName = va_arg(args, const char*);
    scfInterfaceID itfId = va_arg(args, scfInterfaceID);
    scfInterfaceVersion itfVersion = va_arg(args, scfInterfaceVersion);
    csRef<iBase> plugin(mgr->LoadPlugin(classId));
    void* itf = plugin ? plugin->QueryInterface(itfId, itfVersion) : nullptr;
    // A missing plug-in does not stop the loop: the rest are still loaded, and the caller learns
    // of the failure from the result and the warnings.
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
  // The canvas has to be open before the script attaches to it and before listeners hear the open
  // event, since both may use it at once.
  if (!g3d || !g3d->Open()) return false;
  if (csFrameworkRun* run = csFrameworkRun::Of(reg); run && run->script)
    run->script->AttachCanvas(g3d->GetDriver2D());
  if (csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(reg)) {
    iEvent ev;
    ev.Name = csEventNameRegistry::GetID(reg, csevents::kSystemOpen);
    q->Dispatch(ev);
  }
  return true;
}

void csInitializer::CloseApplication(iObjectRegistry* reg) {
  // The reverse of opening: the script lets go and the listeners hear the close event while the
  // canvas is still open.
  if (csFrameworkRun* run = csFrameworkRun::Of(reg); run && run->script)
    run->script->DetachCanvas();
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
  // Listeners go first, so that nothing is called while the services are being released. The
  // registry is emptied before its own reference is dropped because the queue, the input gate and
  // the plug-in manager were created with a pointer to it.
  if (csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(reg)) q->RemoveAllListeners();
  reg->Clear();
  reg->DecRef();
}

// ---- csApplicationFramework -----------------------------------------------

iObjectRegistry* csApplicationFramework::object_reg = nullptr;

csApplicationFramework::csApplicationFramework() = default;

csApplicationFramework::~csApplicationFramework() {
  // The derived application's destructor has already run by now, so its members are gone when the
  // close event is sent. If Main stopped before creating the environment, object_reg is null and
  // nothing happens.
  csInitializer::DestroyApplication(object_reg);
  object_reg = nullptr;
}

bool csApplicationFramework::OnInitialize(int, char*[]) { return true; }
void csApplicationFramework::OnExit() {}
void csApplicationFramework::OnCommandLineHelp() {}

void csApplicationFramework::SetPadStartKey(int rawCode) {
  // Before Main has made the environment there is no gate to tell, and the call is dropped;
  // OnInitialize is the earliest place for it.
  if (!object_reg) return;
  if (csRef<iInputGate> gate = csQueryRegistry<iInputGate>(object_reg))
    gate->SetPadStartKey(rawCode);
}

void csApplicationFramework::SetPadKeys(const csPadKeys& keys) {
  if (!object_reg) return;
  if (csRef<iInputGate> gate = csQueryRegistry<iInputGate>(object_reg)) gate->SetPadKeys(keys);
}

void csApplicationFramework::SetApplicationName(const char* name) { AppName() = name ? name : ""; }
void csApplicationFramework::SetApplicationHelp(const csApplicationHelp& help) { AppHelp() = help; }
// Points into the stored name, so it is good until the next SetApplicationName.
const char* csApplicationFramework::GetApplicationName() { return AppName().c_str(); }

bool csApplicationFramework::ReportError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  csReportV(object_reg, CS_REPORTER_SEVERITY_ERROR, AppName().c_str(), fmt, args);
  va_end(args);
  // Always false, so that a failing function can end with `return ReportError(...)`.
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
  // "--name value" is read as "--name=value" by everyone downstream.
  std::vector<std::string> args = csJoinOptionValues(argcGiven, argvGiven);
  std::vector<char*> argvJoined = ArgvOf(args);
  int argc = static_cast<int>(args.size());
  char** argv = argvJoined.data();

  csFrameworkOptions options;
  std::string error;
  // This first pass sees the command line alone, so a mistake in it is reported before any saved
  // setting is mixed in. The registry does not exist yet, and errors up to its creation are
  // reported with a null one.
  if (!csParseFrameworkOptions(argc, argv, options, error)) {
    ReportError("%s", error.c_str());
    return 1;
  }
  // When both are given, help wins.
  if (options.version && !options.help) {
    std::fputs(csFormatVersion(AppHelp()).c_str(), stdout);
    std::fflush(stdout);
    return 0;
  }
  // The saved settings go before the command line, which overrides them.
  const std::vector<std::string> commandLine = args;
  if (!options.help) {
    csPutSettingsBeforeCommandLine(args);
    // Changing `args` may have moved its strings, so the old pointers cannot be used any longer.
    argvJoined = ArgvOf(args);
    argc = static_cast<int>(args.size());
    argv = argvJoined.data();
    // Starts from the defaults again, so nothing from the first pass stays behind in the second.
    options = csFrameworkOptions();
    if (!csParseFrameworkOptions(argc, argv, options, error)) {
      ReportError("%s", error.c_str());
      return 1;
    }
  }
  std::vector<csScriptCommand> commands;
  bool scripted = !options.help && !options.scriptPath.empty();
  if (scripted && !csReadScript(options.scriptPath, commands, error)) {
    ReportError("%s", error.c_str());
    return 1;
  }

  // This check and the one below return before the environment exists and before OnInitialize, so
  // OnExit is not called for them.
  if (!options.help && !csCheckRunFiles(options, commands, error)) {
    ReportError("%s", error.c_str());
    return 1;
  }

  std::unique_ptr<csInputReplayer> replayer;
  std::unique_ptr<csInputRecorder> recorder;
  csRecordOrigin recorded;
  if (!options.help && !csSetUpRecord(options, replayer, recorder, recorded, error)) {
    ReportError("%s", error.c_str());
    return 1;
  }

  // Both guards last until Main returns. The environment is destroyed later, by the framework's
  // destructor, when the earlier signal handlers are back in place.
  kelvox::app::QuitSignals quitSignals;
  kelvox::app::CrashNote crashNote(AppHelp().program, AppHelp().version, options.recordPath);
  object_reg = CreateEnvironmentWith(options, argc, argv);
  csFrameworkRun* run = csFrameworkRun::Create(object_reg);
  // The runner also watches presented images when there is no script.
  run->script = std::make_unique<csScriptRunner>(object_reg, std::move(commands));
  run->script->SetPresentHook(presentHook);
  run->frameHook = frameHook;
  csRef<iInputGate> gate(csQueryRegistry<iInputGate>(object_reg));
  // Taken before the move below empties `recorder`; null when nothing is being recorded.
  csInputRecorder* recording = recorder.get();  // the gate owns it from here
  if (recorder) gate->Record(std::move(recorder));
  if (replayer) gate->Replay(std::move(replayer));
  // The exit status: 1 when the run could not start, 2 when Application() returned false, 3 when
  // something the run should have written is missing. The chain stops at the first failure, so a
  // script with both failed and unreached screenshots reports the failed ones.
  int status = 0;
  if (!OnInitialize(argc, argv)) {
    status = 1;
  } else if (options.help) {
    // Help comes after OnInitialize, so the application can print its own part first;
    // Application() is not run.
    OnCommandLineHelp();
    std::fputs(csFormatHelp(AppHelp()).c_str(), stdout);
    std::fflush(stdout);
  } else if (!csCheckRecordOrigin(object_reg, options, recorded, AppHelp().version, recording)) {
    status = 1;
  } else if (!Application()) {
    status = 2;
  } else if (int failed = run->script->Failures()) {
    ReportError("%d screenshot(s) or dump(s) of the script could not be written", failed);
    status = 3;
  } else if (std::string lines = run->script->LinesNotReached(); !lines.empty()) {
    ReportError("the run ended before the script's screenshot or dump on line(s) %s",
                lines.c_str());
    status = 3;
  }
  // Gets the arguments as they were before the saved settings were merged in, not the `args` used
  // for this run.
  if (!options.help) csRememberWindow(object_reg, commandLine);
  if (!gate->FinishRecord(error)) {
    ReportError("%s", error.c_str());
    // An earlier failure keeps its status: after a 2, a record that cannot be finished is reported
    // but the result stays 2.
    if (status == 0) status = 3;
  }
  // Also reached when OnInitialize failed, so an override has to cope with an application that is
  // only partly set up.
  OnExit();
  std::fflush(stdout);
  return status;
}
