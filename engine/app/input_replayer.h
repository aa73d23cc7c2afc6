// Plays a recorded game back: each frame's elapsed time and input events,
// in the order they were recorded.
#pragma once

#include <span>

#include "engine/app/input_recording.h"

class csInputReplayer {
 public:
  explicit csInputReplayer(csInputRecording recording) : record(std::move(recording)) {}

  // The recorded elapsed time of `frame`; frames are asked in order.
  csTicks Step(unsigned long frame);
  // The events recorded in the frames up to `frame` not handed out before.
  std::span<const csRecordedEvent> Events(unsigned long frame);
  // True once `frame` is the recorded game's last.
  bool IsOver(unsigned long frame) const { return frame >= record.end; }

 private:
  csInputRecording record;
  size_t nextStep = 0;
  csTicks step = 0;
  size_t nextEvent = 0;
};
