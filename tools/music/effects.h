// Echo and reverb that run around the loop, so their tails at the end reach the beginning.
#pragma once

#include "loop_buffer.h"

namespace music {

struct EchoSettings {
  int64_t delayLeft;   // samples
  int64_t delayRight;  // samples
  double feedback;     // 0..1
  double dampingHz;    // low-pass in the feedback path
  bool pingPong;       // feed each side's echo into the other side
};

// Adds the wet echo of `dry` (no dry signal) into `out`, scaled by `level`.
void addEcho(const LoopBuffer& dry, LoopBuffer& out, const EchoSettings& settings, double level);

// Adds a stereo reverb of `send` into `out`, scaled by `level`.
void addReverb(const LoopBuffer& send, LoopBuffer& out, double level);

// Removes DC with a gentle high-pass, in place.
void removeDc(LoopBuffer& buffer);

}  // namespace music
