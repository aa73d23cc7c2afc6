// "pctimer": wake-ups by the virtual clock.
#pragma once

#include "engine/api/clock.h"
#include "entity/api/pc/timer.h"
#include "entity/pc/pc_common.h"

class celPcTimer : public celPcCommon<celPcTimer, iPcTimer, iCelTimerListener> {
 public:
  explicit celPcTimer(iObjectRegistry* reg);
  ~celPcTimer() override {
    Detach();
    frameListener->owner = nullptr;
  }

  const char* GetName() const override { return "pctimer"; }
  void WakeUp(csTicks milliseconds, bool repeat) override;
  void WakeUpFrame(int where) override;
  void Clear() override;
  void Detach() override { Clear(); }
  csTicks GetWakeUpDelay() const override { return armed ? interval : 0; }

  void TickEveryFrame() override;

 private:
  // The timer listens at one callback point for its delays and at another
  // for frame wake-ups; the frame listener is this small forwarder.
  class FrameListener : public scfImplementation<FrameListener, iCelTimerListener> {
   public:
    explicit FrameListener(celPcTimer* owner) : owner(owner) {}
    void TickEveryFrame() override;
    celPcTimer* owner;
  };

  csRef<iVirtualClock> clock;
  csRef<FrameListener> frameListener;
  bool armed = false;
  bool repeat = false;
  csTicks interval = 0;
  csTicks remaining = 0;
  int frameWhere = -1;
  bool listening = false;
};
