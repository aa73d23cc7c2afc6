#include "entity/pc/timer.h"

celPcTimer::celPcTimer(iObjectRegistry* reg)
    : celPcCommon(reg), clock(csQueryRegistry<iVirtualClock>(reg)) {
  frameListener.AttachNew(csPtr<FrameListener>(new FrameListener(this)));
}

void celPcTimer::WakeUp(csTicks milliseconds, bool rep) {
  armed = true;
  repeat = rep;
  interval = milliseconds;
  remaining = milliseconds;
  if (!listening && pl) {
    pl->CallbackEveryFrame(this, CEL_EVENT_PRE);
    listening = true;
  }
}

void celPcTimer::WakeUpFrame(int where) {
  if (!pl || where == frameWhere) return;
  if (frameWhere >= 0) pl->RemoveCallbackEveryFrame(frameListener, frameWhere);
  frameWhere = where;
  pl->CallbackEveryFrame(frameListener, where);
}

void celPcTimer::Clear() {
  armed = false;
  if (!pl) return;
  if (listening) pl->RemoveCallbackEveryFrame(this, CEL_EVENT_PRE);
  listening = false;
  if (frameWhere >= 0) pl->RemoveCallbackEveryFrame(frameListener, frameWhere);
  frameWhere = -1;
}

void celPcTimer::TickEveryFrame() {
  if (!armed || !clock) return;
  csTicks elapsed = clock->GetElapsedTicks();
  if (elapsed < remaining) {
    remaining -= elapsed;
    return;
  }
  // Due this frame. A repeating timer fires at most once per frame and
  // keeps its phase; a one-shot one disarms before its message, so the
  // behaviour may arm it again.
  if (repeat && interval > 0) {
    csTicks late = elapsed - remaining;
    remaining = interval - (late % interval);
  } else {
    armed = false;
  }
  csRef<iCelPropertyClass> keepAlive(this);
  SendToBehaviour("pctimer_wakeup");
}

void celPcTimer::FrameListener::TickEveryFrame() {
  if (owner) owner->SendToBehaviour("pctimer_wakeupframe");
}
