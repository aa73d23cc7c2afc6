// A small engine environment for the renderer's tests: a registry with a
// command line and the framework's options, a reporter whose messages are kept, a plug-in manager,
// and the graphics plug-ins loaded the way the framework loads them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/builtin_plugins.h"
#include "engine/api/cmdline.h"
#include "engine/api/graphics.h"
#include "engine/api/options.h"
#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "engine/app/options.h"
#include "engine/render/render_plugins.h"

struct csReportRecord {
  int severity;
  std::string msgId;
  std::string text;
};

class csReportLog : public scfImplementation<csReportLog, iReporterListener> {
 public:
  void Report(int severity, const char* msgId, const char* text) override {
    records.push_back({severity, msgId ? msgId : "", text ? text : ""});
  }
  bool HasError(const std::string& msgId) const {
    for (const csReportRecord& r : records)
      if (r.severity == CS_REPORTER_SEVERITY_ERROR && r.msgId == msgId) return true;
    return false;
  }
  std::string AllText() const {
    std::string all;
    for (const csReportRecord& r : records) all += r.msgId + ": " + r.text + "\n";
    return all;
  }
  std::vector<csReportRecord> records;
};

class GraphicsEnv {
 public:
  // `args` are the framework's options after the program name, checked as
  // the framework checks them. Without a command line at all the registry
  // holds neither a parser nor options.
  explicit GraphicsEnv(const std::vector<std::string>& args, bool withCommandLine = true) {
    csRegisterReporterPlugins();
    csRegisterGraphicsPlugins();
    reg.AttachNew(csCreateObjectRegistry());
    if (withCommandLine) {
      std::vector<const char*> argv{"kelvox_test"};
      for (const std::string& a : args) argv.push_back(a.c_str());
      csRef<iCommandLineParser> cmdline(
          csCreateCommandLineParser(static_cast<int>(argv.size()), argv.data()));
      reg->Register(cmdline, "iCommandLineParser");
      csFrameworkOptions options;
      std::string error;
      if (!csParseFrameworkOptions(static_cast<int>(argv.size()), argv.data(), options, error)) {
        std::fprintf(stderr, "GraphicsEnv: %s\n", error.c_str());  // a fault of the caller
        std::abort();
      }
      csRegisterFrameworkOptions(reg, options);
    }
    csRef<iBase> reporter(csPluginCatalogue::Create("crystalspace.utilities.reporter", reg));
    reg->Register(reporter, "iReporter");
    csRef<iReporter>(scfQueryInterface<iReporter>(reporter))->AddListener(log);
    plugins.AttachNew(csCreatePluginManager(reg));
    reg->Register(plugins, "iPluginManager");
  }
  ~GraphicsEnv() {
    if (csRef<iGraphics3D> g3d = csQueryRegistry<iGraphics3D>(reg)) g3d->Close();
    reg->Clear();
  }

  // Loads and registers a plug-in as the framework does; null on failure.
  template <class T>
  csRef<T> Load(const char* classId) {
    csRef<T> plugin(csLoadPlugin<T>(plugins, classId));
    if (plugin) reg->Register(plugin, T::InterfaceName());
    return plugin;
  }
  csRef<iGraphics3D> LoadRenderer() { return Load<iGraphics3D>(kGraphics3DClassId); }
  csRef<iFontServer> LoadFontServer() { return Load<iFontServer>(kFontServerClassId); }

  csRef<iObjectRegistry> reg;
  csRef<iPluginManager> plugins;
  csRef<csReportLog> log{csPtr<csReportLog>(new csReportLog)};
};

// Sets or clears environment variables for one test, putting them back after.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// What a window-less machine looks like to SDL: no X or Wayland display, and
// only the X11 driver tried, so no console (KMS) fallback either.
inline void HideDisplays(ScopedEnv& vars) {
  vars.Set("DISPLAY", nullptr);
  vars.Set("WAYLAND_DISPLAY", nullptr);
  vars.Set("SDL_VIDEODRIVER", "x11");
}
