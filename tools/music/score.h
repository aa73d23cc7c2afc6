// The composition of "frost spill": tempo, form, harmony, bass line, drums and melodies as a
// list of note events on a sixteenth-note grid.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp.h"

namespace music {

constexpr int kSampleRateHz = static_cast<int>(kSampleRate);
constexpr int kBeatsPerMinute = 126;
constexpr int kStepsPerBeat = 4;  // sixteenth notes
constexpr int kStepsPerBar = 16;
constexpr int kBarCount = 40;
constexpr int kStepCount = kStepsPerBar * kBarCount;
constexpr int kSamplesPerStep = kSampleRateHz * 60 / (kBeatsPerMinute * kStepsPerBeat);
static_assert(kSampleRateHz * 60 % (kBeatsPerMinute * kStepsPerBeat) == 0,
              "the tempo must give a whole number of samples per step");
constexpr int64_t kLoopSamples = static_cast<int64_t>(kStepCount) * kSamplesPerStep;

enum class Instrument { Kick, Snare, ClosedHat, OpenHat, Crash, Swell, Bass, Pad, Pluck, Lead };

struct NoteEvent {
  Instrument instrument;
  int step;         // start, in sixteenths from the loop start
  int lengthSteps;  // how long the note is held
  double pitch;     // MIDI note number; unused by the drums
  double velocity;  // 0..1
  double pan;       // -1 left .. +1 right
};

std::vector<NoteEvent> composeScore();

}  // namespace music
