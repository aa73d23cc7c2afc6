// What the framework keeps for one run of Main: options and the script.
#pragma once

#include <functional>
#include <memory>

#include "engine/app/options.h"
#include "engine/app/script_runner.h"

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
void csPumpSdlEvents(iObjectRegistry* reg, iEventQueue* queue);
