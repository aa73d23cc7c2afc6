// What the framework keeps for one run of Main beside its options: the script
// and the frame hook its owner gave the application. The registry holds it,
// so the run loop and the open and close helpers reach it through the
// environment they are given.
#pragma once

#include <functional>
#include <memory>

#include "engine/api/objreg.h"
#include "engine/app/script_runner.h"

class csFrameworkRun : public scfImplementation<csFrameworkRun, iBase> {
 public:
  // Makes the run of an environment and registers it; the registry owns it.
  static csFrameworkRun* Create(iObjectRegistry* reg);
  // The environment's run; null for one built without Main (tests).
  static csFrameworkRun* Of(iObjectRegistry* reg);

  std::unique_ptr<csScriptRunner> script;
  // Called at the start of every frame of the run loop, before input is
  // processed. Lets tests drive the real program frame by frame.
  std::function<void(unsigned long frame)> frameHook;
};

struct iGLContext;
// The canvas's window side, or null before the renderer is loaded.
csRef<iGLContext> csFrameworkGLContext(iObjectRegistry* reg);
