#include "engine/api/appframework.h"
#include "engine/api/clock.h"
#include "engine/app/framework_state.h"

csFrameRunner::csFrameRunner(iObjectRegistry* r)
    : reg(r),
      queue(csQueryRegistry<iEventQueue>(r)),
      clock(csQueryRegistry<iVirtualClock>(r)),
      phases{
          // The phases of one frame, in the order they run.
          csEventNameRegistry::GetID(r, csevents::kFramePre),
          csEventNameRegistry::GetID(r, csevents::kFrameLogic),
          csEventNameRegistry::GetID(r, csevents::kFrame3D),
          csEventNameRegistry::GetID(r, csevents::kFrame2D),
          csEventNameRegistry::GetID(r, csevents::kFrameFinish),
      } {}

bool csFrameRunner::RunFrame(unsigned long frame) {
  csFrameworkState& state = csGetFrameworkState();
  clock->Advance();
  if (state.script) state.script->DeliverInput(frame, queue);
  if (const auto& hook = csGetFrameHook()) hook(frame);
  csPumpSdlEvents(reg, queue);
  queue->Process();
  if (queue->IsQuitRequested()) return false;

  if (state.script) state.script->BeginFrame(frame);
  for (csEventID phase : phases) {
    iEvent ev;
    ev.Name = phase;
    queue->Dispatch(ev);
  }
  if (state.script) state.script->EndFrame();
  return true;
}

void csApplicationFramework::Run() {
  csFrameworkState& state = csGetFrameworkState();
  csFrameRunner runner(object_reg);
  if (!runner.IsValid()) return;
  for (unsigned long frame = 1;; ++frame) {
    if (!runner.RunFrame(frame)) break;
    if (state.options.frames && frame >= state.options.frames) break;
  }
}
