// What the framework keeps for one run of Main: options and the script.
#pragma once

#include <functional>
#include <memory>

#include "engine/api/ref.h"
#include "engine/app/options.h"
#include "engine/app/script_runner.h"

struct iInputGate;

struct csFrameworkState {
  csFrameworkOptions options;
  std::unique_ptr<csScriptRunner> script;
};

csFrameworkState& csGetFrameworkState();

// Called at the start of every frame of the run loop, before input is
// processed. Lets tests drive the real program frame by frame.
void csSetFrameHook(std::function<void(unsigned long frame)> hook);
const std::function<void(unsigned long)>& csGetFrameHook();

// Called whenever an image is presented (benchmarks time start-up with it).
std::function<void()>& csPresentHook();

// Pumps window input into the queue; does nothing without a window.
// Alt+Return toggles full screen here, and focus changes pause the clock
// when the player asked for that.
void csPumpSdlEvents(iObjectRegistry* reg, iInputGate* gate);

struct iGLContext;
// The canvas's window side, or null before the renderer is loaded.
csRef<iGLContext> csFrameworkGLContext(iObjectRegistry* reg);
