// One frame as the run loop runs it: the clock advances, posted events are
// delivered, then each phase of the frame is broadcast in order.
#pragma once

#include "engine/api/clock.h"
#include "engine/api/event.h"

inline void RunOneFrame(iObjectRegistry* reg, iEventQueue* queue, iVirtualClock* clock) {
  clock->Advance();
  queue->Process();
  for (const char* phase : {csevents::kFramePre, csevents::kFrameLogic, csevents::kFrame3D,
                            csevents::kFrame2D, csevents::kFrameFinish}) {
    iEvent ev;
    ev.Name = csEventNameRegistry::GetID(reg, phase);
    queue->Dispatch(ev);
  }
}
