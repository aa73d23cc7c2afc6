/*
 * Live window events and pad keys meet in one private step that hands them to the recorder, when
 * there is one, and then posts them to the event queue. Replayed events go straight to the queue,
 * so they are not recorded again. StartFrame must come first in a frame: it sets the number that
 * recorded events are stamped with and that DeliverReplay and ReplayOver ask the replayer about.
 */
#include "engine/app/input_gate.h"

#include "engine/api/reporter.h"

namespace {

constexpr const char* kMsgId = "kelvox.record";

class InputGate : public scfImplementation<InputGate, iInputGate> {
 public:
  explicit InputGate(iObjectRegistry* r)
      : reg(r),
        queue(csQueryRegistry<iEventQueue>(r)),
        quit(csEventNameRegistry::GetID(r, csevents::kQuit)),
        device(csEventNameRegistry::GetID(r, csevents::kInputDevice)),
        keyDown(csEventNameRegistry::GetID(r, csevents::kKeyboardDown)),
        keyUp(csEventNameRegistry::GetID(r, csevents::kKeyboardUp)) {}

  void Post(const iEvent& ev) override {
    if (replayer && ev.Name != quit) return;
    if (ev.Name != quit) UseDevice(false);
    Pass(ev);
  }

  void PadButton(kelvox::app::PadButton button, bool down) override {
    pad.Button(button, down, [this](int key, bool d) { PadKey(key, d); });
  }

  void PadAxis(kelvox::app::PadAxis axis, float value) override {
    pad.Axis(axis, value, [this](int key, bool d) { PadKey(key, d); });
  }

  void PadGone() override {
    pad.ReleaseAll([this](int key, bool d) { PadKey(key, d); });
  }

  void SetPadStartKey(int rawCode) override { pad.SetStartKey(rawCode); }
  void SetPadKeys(const csPadKeys& keys) override { pad.SetKeys(keys); }

  void Record(std::unique_ptr<csInputRecorder> r) override { recorder = std::move(r); }
  void Replay(std::unique_ptr<csInputReplayer> r) override { replayer = std::move(r); }

  void StartFrame(unsigned long f, iVirtualClock* clock) override {
    frame = f;
    if (replayer)
      clock->AdvanceBy(replayer->Step(frame));
    else
      clock->Advance();
    if (recorder) {
      // The frame before is over: its lines go to the file now.
      std::string error;
      if (!recorder->Flush(error))
        csReport(reg, CS_REPORTER_SEVERITY_ERROR, kMsgId, "%s", error.c_str());
      // The step is taken after the clock has moved, so what is written is this frame's elapsed
      // time.
      recorder->Step(frame, clock->GetElapsedTicks());
    }
  }

  void DeliverReplay() override {
    if (!replayer) return;
    for (const csRecordedEvent& rec : replayer->Events(frame))
      queue->Post(csEventFromRecorded(reg, rec));
  }

  bool ReplayOver() const override { return replayer && replayer->IsOver(frame); }

  bool FinishRecord(std::string& error) override {
    if (!recorder) return true;
    bool ok = recorder->Finish(frame, error);
    // The recorder goes even when the end could not be written, so a second call finds none and
    // returns true.
    recorder.reset();
    return ok;
  }

 private:
  void PadKey(int key, bool down) {
    // Pad keys are dropped here rather than in PadButton and PadAxis, so the pad state still
    // follows the real controls during a replay.
    if (replayer) return;
    UseDevice(true);
    iEvent ev;
    ev.Name = down ? keyDown : keyUp;
    ev.keyEventType = down ? csKeyEventTypeDown : csKeyEventTypeUp;
    ev.rawCode = ev.cookedCode = key;
    Pass(ev);
  }

  // The first input from the other device tells the game before it arrives.
  void UseDevice(bool usePad) {
    // padInUse starts false, so keyboard and mouse input sends no device event until a pad key has
    // come through.
    if (usePad == padInUse) return;
    padInUse = usePad;
    iEvent ev;
    ev.Name = device;
    ev.info = usePad ? 1 : 0;
    Pass(ev);
  }

  void Pass(const iEvent& ev) {
    if (recorder) {
      csRecordedEvent rec;
      if (csRecordedFromEvent(reg, ev, frame, rec)) recorder->Event(rec);
    }
    queue->Post(ev);
  }

  iObjectRegistry* reg;
  csRef<iEventQueue> queue;
  csEventID quit, device, keyDown, keyUp;
  kelvox::app::PadKeys pad;
  bool padInUse = false;
  unsigned long frame = 0;
  std::unique_ptr<csInputRecorder> recorder;
  std::unique_ptr<csInputReplayer> replayer;
};

}  // namespace

csPtr<iInputGate> csCreateInputGate(iObjectRegistry* reg) {
  return csPtr<iInputGate>(new InputGate(reg));
}
