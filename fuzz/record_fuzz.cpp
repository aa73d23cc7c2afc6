// The --replay record reader on arbitrary bytes. A record it accepts must
// write back to a file that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/input_recording.h"

namespace {

// Steps and events sit in two separate lists, so the file is rebuilt by merging them on the frame
// number: ahead of each event go the steps up to and including its frame. With steps at frames 1,
// 2 and 3 and one event at frame 2, the order is step 1, step 2, the event, step 3.
std::string Write(const csInputRecording& rec) {
  std::string text = csFormatRecordHeader(rec.seed, rec.width, rec.height);
  size_t step = 0;
  auto stepsUpTo = [&](unsigned long frame) {
    for (; step < rec.steps.size() && rec.steps[step].frame <= frame; ++step)
      text += csFormatRecordStep(rec.steps[step].frame, rec.steps[step].ms);
  };
  for (const csRecordedEvent& ev : rec.events) {
    stepsUpTo(ev.frame);
    text += csFormatRecordEvent(ev);
  }
  // Writes the steps after the last event. A step later than rec.end is left out, so the count of
  // steps compared after reading back would differ.
  stepsUpTo(rec.end);
  return text + csFormatRecordEnd(rec.end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  csInputRecording rec;
  std::string error;
  if (!csParseRecording(std::string(reinterpret_cast<const char*>(data), size), rec, error)) {
    if (error.empty()) __builtin_trap();  // every refusal explains itself
    return 0;
  }
  // The empty test comes first because front() on an empty vector is undefined.
  if (rec.steps.empty() || rec.steps.front().frame != 1) __builtin_trap();
  for (const csRecordedEvent& ev : rec.events)
    if (ev.frame > rec.end) __builtin_trap();
  csInputRecording again;
  if (!csParseRecording(Write(rec), again, error)) __builtin_trap();
  if (again.events.size() != rec.events.size() || again.steps.size() != rec.steps.size() ||
      again.end != rec.end || again.seed != rec.seed)
    __builtin_trap();
  return 0;
}
