/*
 * Keeps one run's key actions and settings in a single shared object and moves them between the
 * settings file, the command line and the running engine. The key actions have to be set first:
 * the defaults and the parsing of the file both use them, and setting them again puts the settings
 * back to defaults. The file's values become options placed ahead of the user's own. Later changes
 * reach the engine through csApplySettings and the disk through csSaveSettings, which
 * csRememberWindow calls when the window differs from what was stored.
 */
#include "engine/app/settings_store.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/api/appframework.h"
#include "engine/api/options.h"
#include "engine/api/settings.h"
#include "engine/api/sound.h"
#include "engine/api/user_files.h"
#include "engine/api/whole_file.h"
#include "engine/app/framework_run.h"
#include "engine/render/gl_context.h"

namespace {

constexpr const char* kFileName = "settings.ini";
// A settings file is a few hundred bytes; anything near this is not one.
constexpr std::uintmax_t kMaxBytes = 1u << 20;
// A file of garbage has a problem on every line; the first few say enough.
constexpr size_t kMaxProblemsShown = 8;

struct RunSettings {
  std::vector<csKeyAction> actions;
  csSettings settings;
  bool saveFailed = false;  // reported already
};

RunSettings& Run() {
  static RunSettings run;
  return run;
}

std::string SettingsPath() { return csUserFilePath(csUserFolder::Config, kFileName); }

void ReportProblems(const std::string& path, const std::vector<std::string>& problems) {
  // With 10 problems the first 8 get a warning each and one more warning counts the other 2; with
  // exactly 8 there is no count.
  for (size_t i = 0; i < problems.size() && i < kMaxProblemsShown; ++i)
    csApplicationFramework::ReportWarning("settings '%s', %s", path.c_str(), problems[i].c_str());
  if (problems.size() > kMaxProblemsShown)
    csApplicationFramework::ReportWarning("settings '%s': %zu more lines could not be read",
                                          path.c_str(), problems.size() - kMaxProblemsShown);
}

// The settings file's settings over the defaults; a missing file is a first
// run and says nothing.
csSettings ReadSettings(const std::string& path) {
  csSettings settings = csDefaultSettings(Run().actions);
  std::error_code ec;
  // symlink_status does not follow a link, so a link whose target is gone still counts as present
  // and goes on to the read below instead of passing for a first run.
  if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
    return settings;
  std::string text, error;
  if (!csReadWholeFile(path, "settings", kMaxBytes, text, error)) {
    csApplicationFramework::ReportWarning("%s; the default settings are used", error.c_str());
    return settings;
  }
  std::vector<std::string> problems;
  csParseSettings(text, Run().actions, settings, problems);
  ReportProblems(path, problems);
  return settings;
}

// to_chars ignores the locale and writes the shortest text that reads back as the same float, so
// 0.5 gives "0.5". It adds no terminating zero, hence the string ends at the returned pointer.
std::string Number(float value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof(text), value).ptr);
}

// Skips the program name and matches both spellings of an option: "--mode" is found in "--mode"
// and "--mode=800x600", but not in "--modes".
bool Given(const std::vector<std::string>& args, const std::string& option) {
  return std::any_of(args.begin() + (args.empty() ? 0 : 1), args.end(),
                     [&option](const std::string& arg) {
                       return arg == option || arg.rfind(option + "=", 0) == 0;
                     });
}

// The options that carry the settings, for the command line to override.
std::vector<std::string> SettingsOptions(const csSettings& s,
                                         const std::vector<std::string>& args) {
  std::vector<std::string> options = {
      "--music-volume=" + Number(s.musicVolume), "--sfx-volume=" + Number(s.sfxVolume),
      "--mode=" + std::to_string(s.width) + "x" + std::to_string(s.height)};
  // These switches are added only when on; when off, the option is left out and the parser's own
  // default stands.
  if (s.fullscreen) options.push_back("--fullscreen");
  if (s.pauseOnFocusLoss) options.push_back("--pause-on-focus-loss");
  // The two edge options refuse each other: the command line's stands alone.
  if (!Given(args, "--smooth-edges") && !Given(args, "--no-smooth-edges")) {
    if (s.smoothEdges == csEdgeSmoothing::On) options.push_back("--smooth-edges");
    if (s.smoothEdges == csEdgeSmoothing::Off) options.push_back("--no-smooth-edges");
  }
  return options;
}

}  // namespace

void csSetKeyActions(std::span<const csKeyAction> actions) {
  Run().actions.assign(actions.begin(), actions.end());
  Run().settings = csDefaultSettings(actions);
}

// The span points into the stored list, so a later csSetKeyActions can leave it dangling.
std::span<const csKeyAction> csGetKeyActions() { return Run().actions; }

csSettings& csGetSettings() { return Run().settings; }

bool csSaveSettings() {
  RunSettings& run = Run();
  const std::string path = SettingsPath();
  std::string error = "no folder for settings: neither $XDG_CONFIG_HOME nor $HOME is set";
  if (!path.empty() &&
      csReplaceWholeFile(path, csFormatSettings(run.settings, run.actions), error)) {
    run.saveFailed = false;
    return true;
  }
  // Only the first failure in a row is reported; a save that works clears the flag, so a new
  // failure after it warns again.
  if (!run.saveFailed)
    csApplicationFramework::ReportWarning("settings not saved: %s; the game goes on with them",
                                          error.c_str());
  run.saveFailed = true;
  return false;
}

void csApplySettings(iObjectRegistry* reg) {
  const csSettings& settings = Run().settings;
  if (csRef<iFrameworkOptions> held = csQueryRegistry<iFrameworkOptions>(reg)) {
    // The options are fetched, changed in one field and set back whole, so the others keep their
    // values.
    csFrameworkOptions options = held->Get();
    options.pauseOnFocusLoss = settings.pauseOnFocusLoss;
    held->Set(options);
  }
  if (csRef<iSndSysRenderer> sound = csQueryRegistry<iSndSysRenderer>(reg))
    sound->SetVolumes(settings.musicVolume, settings.sfxVolume);
  csRef<iGLContext> gl = csFrameworkGLContext(reg);
  SDL_Window* window = gl ? gl->GetWindow() : nullptr;
  if (!window || csGetFrameworkOptions(reg).video != csVideoDriver::OpenGL) return;
  const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  // The context is only asked to toggle, so the window's present state has to be compared first;
  // an unconditional call would leave the wanted mode half the time.
  if (fullscreen != settings.fullscreen) gl->ToggleFullscreen();
}

void csPutSettingsBeforeCommandLine(std::vector<std::string>& args) {
  csSettings& settings = Run().settings;
  settings = ReadSettings(SettingsPath());
  std::vector<std::string> options = SettingsOptions(settings, args);
  // {"game", "--mode=800x600"} becomes {"game", "--music-volume=...", ..., "--mode=1280x720",
  // "--mode=800x600"}: the stored mode comes first and the typed one last. An empty list has no
  // program name to step over.
  args.insert(args.begin() + (args.empty() ? 0 : 1), options.begin(), options.end());
}

void csRememberWindow(iObjectRegistry* reg, const std::vector<std::string>& commandLine) {
  if (csGetFrameworkOptions(reg).video != csVideoDriver::OpenGL || Given(commandLine, "--replay"))
    return;
  csRef<iGLContext> gl = csFrameworkGLContext(reg);
  SDL_Window* window = gl ? gl->GetWindow() : nullptr;
  if (!window) return;
  csSettings& settings = Run().settings;
  // A copy, not a reference, so that the comparison at the end sees the old values and an
  // unchanged window writes no file.
  const csSettings before = settings;
  const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!Given(commandLine, "--fullscreen")) settings.fullscreen = fullscreen;
  // In full screen the window's size is not the one to go back to, so the stored size is left as
  // it was.
  if (!fullscreen && !Given(commandLine, "--mode"))
    SDL_GetWindowSize(window, &settings.width, &settings.height);
  if (settings.fullscreen != before.fullscreen || settings.width != before.width ||
      settings.height != before.height)
    csSaveSettings();
}
