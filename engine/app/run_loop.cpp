#include "engine/api/appframework.h"
#include "engine/api/clock.h"
#include "engine/app/framework_state.h"

void csApplicationFramework::Run() {
  csFrameworkState& state = csGetFrameworkState();
  csRef<iEventQueue> queue(csQueryRegistry<iEventQueue>(object_reg));
  csRef<iVirtualClock> clock(csQueryRegistry<iVirtualClock>(object_reg));
  if (!queue || !clock) return;

  // The phases of one frame, in the order they run.
  const csEventID phases[] = {
      csEventNameRegistry::GetID(object_reg, csevents::kFramePre),
      csEventNameRegistry::GetID(object_reg, csevents::kFrameLogic),
      csEventNameRegistry::GetID(object_reg, csevents::kFrame3D),
      csEventNameRegistry::GetID(object_reg, csevents::kFrame2D),
      csEventNameRegistry::GetID(object_reg, csevents::kFrameFinish),
  };

  for (unsigned long frame = 1;; ++frame) {
    clock->Advance();
    if (state.script) state.script->DeliverInput(frame, queue);
    if (const auto& hook = csGetFrameHook()) hook(frame);
    csPumpSdlEvents(object_reg, queue);
    queue->Process();
    if (queue->IsQuitRequested()) break;

    if (state.script) state.script->BeginFrame(frame);
    for (csEventID phase : phases) {
      iEvent ev;
      ev.Name = phase;
      queue->Dispatch(ev);
    }
    if (state.script) state.script->EndFrame();
    if (state.options.frames && frame >= state.options.frames) break;
  }
}
