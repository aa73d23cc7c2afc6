// The one door of the run loop's input. The window, the game pad and the
// script post here; the gate turns pad controls into the keys the game
// binds, tells the game when the player changes from keyboard to pad and
// back, writes the record of a recorded game and, while a record plays back,
// feeds the recorded input and lets no live input through but a quit.
// Registered in the environment, so that its pad and record state lives as
// long as the run.
#pragma once

#include <memory>
#include <string>

#include "engine/api/clock.h"
#include "engine/api/event.h"
#include "engine/app/input_recorder.h"
#include "engine/app/input_replayer.h"
#include "engine/app/pad_keys.h"

struct iInputGate : public virtual iBase {
  SCF_INTERFACE(iInputGate, 1, 0, 0)
  // Live keyboard and mouse input, and the window's quit.
  virtual void Post(const iEvent& ev) = 0;
  virtual void PadButton(kelvox::app::PadButton button, bool down) = 0;
  virtual void PadAxis(kelvox::app::PadAxis axis, float value) = 0;
  // The pad was unplugged: what it held is let go.
  virtual void PadGone() = 0;
  virtual void SetPadStartKey(int rawCode) = 0;
  virtual void SetPadKeys(const csPadKeys& keys) = 0;

  virtual void Record(std::unique_ptr<csInputRecorder> recorder) = 0;
  virtual void Replay(std::unique_ptr<csInputReplayer> replayer) = 0;
  // Advances the clock for `frame`: by the recorded step in a replay, as the
  // clock itself goes otherwise.
  virtual void StartFrame(unsigned long frame, iVirtualClock* clock) = 0;
  // Posts the recorded input of the frame (nothing outside a replay).
  virtual void DeliverReplay() = 0;
  // True when the replay has run the recorded game's last frame.
  virtual bool ReplayOver() const = 0;
  // Ends the record, if one is being written. False with `error` set when
  // it could not be written whole.
  virtual bool FinishRecord(std::string& error) = 0;
};

csPtr<iInputGate> csCreateInputGate(iObjectRegistry* reg);
