// The framework's options for one run: checked once, from the command line,
// before anything opens (engine/app), then held by the object registry, where
// every module reads them. A registry without them gives the defaults.
#pragma once

#include <string>

#include "engine/api/objreg.h"

enum class csVideoDriver { OpenGL, Offscreen, Null };

// Auto: smoothed on a graphics card, not where the processor draws.
enum class csEdgeSmoothing { Auto, On, Off };

struct csFrameworkOptions {
  bool help = false;
  bool version = false;
  csVideoDriver video = csVideoDriver::OpenGL;
  int width = 1024;
  int height = 768;
  bool fullscreen = false;
  csEdgeSmoothing edges = csEdgeSmoothing::Auto;  // --smooth-edges, --no-smooth-edges
  std::string dataDir;                            // empty: looked for (see the VFS)
  unsigned fixedStepMs = 0;                       // 0: follow real time
  unsigned long frames = 0;                       // 0: no limit
  std::string scriptPath;
  std::string recordPath;     // --record
  std::string replayPath;     // --replay
  bool replayStrict = false;  // --replay-strict
  std::string dumpAtEndPath;  // --dump-at-end
  float musicVolume = 1.0f;   // 0 to 1
  float sfxVolume = 1.0f;
  bool mute = false;
  bool pauseOnFocusLoss = false;
};

// The options as the registry holds them.
struct iFrameworkOptions : public virtual iBase {
  SCF_INTERFACE(iFrameworkOptions, 1, 0, 0)
  virtual const csFrameworkOptions& Get() const = 0;
  // The options screen changes a few of them while the game runs.
  virtual void Set(const csFrameworkOptions& options) = 0;
};

// Registers a copy of `options`; false when the registry holds options already.
bool csRegisterFrameworkOptions(iObjectRegistry* reg, const csFrameworkOptions& options);

// The registry's options, or the defaults when it holds none.
csFrameworkOptions csGetFrameworkOptions(iObjectRegistry* reg);

// "opengl", "offscreen" or "null", as --video names them.
const char* csVideoDriverName(csVideoDriver driver);
