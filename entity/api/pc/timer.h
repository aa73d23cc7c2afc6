#pragma once

#include "engine/api/clock.h"
#include "entity/api/propclass.h"

// "pctimer": sends "pctimer_wakeup" after a delay (once or repeating) and
// "pctimer_wakeupframe" every frame, both by the virtual clock.
struct iPcTimer : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcTimer, iCelPropertyClass, 0, 0, 1)
  // Arms the timer; a new call replaces the running one.
  virtual void WakeUp(csTicks milliseconds, bool repeat) = 0;
  // Sends "pctimer_wakeupframe" every frame at callback point `where`.
  virtual void WakeUpFrame(int where) = 0;
  // Stops both.
  virtual void Clear() = 0;
  // The delay the wake-up was last armed with, 0 when none is armed.
  virtual csTicks GetWakeUpDelay() const = 0;
};
