/*
 * Two cursors move through the recording, forward only, so asking for an earlier frame brings back
 * neither its step time nor its events.
 */
#include "engine/app/input_replayer.h"

csTicks csInputReplayer::Step(unsigned long frame) {
  while (nextStep < record.steps.size() && record.steps[nextStep].frame <= frame)
    step = record.steps[nextStep++].ms;
  return step;
}

std::span<const csRecordedEvent> csInputReplayer::Events(unsigned long frame) {
  const size_t first = nextEvent;
  while (nextEvent < record.events.size() && record.events[nextEvent].frame <= frame) ++nextEvent;
  return std::span<const csRecordedEvent>(record.events).subspan(first, nextEvent - first);
}
