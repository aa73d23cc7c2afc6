// The synthesised instruments. Each renders one note into a loop buffer, starting at an
// absolute sample position; anything that rings past the loop end wraps to its start.
#pragma once

#include <cstdint>

#include "loop_buffer.h"

namespace music {

struct NoteSpec {
  int64_t start;       // first sample
  int64_t gate;        // samples the note is held (drums ignore it)
  double pitch;        // MIDI note number
  double velocity;     // 0..1
  double pan;          // -1..+1
  uint64_t noiseSeed;  // seeds the note's own noise so every hit is reproducible
};

void renderKick(LoopBuffer& out, const NoteSpec& note);
void renderSnare(LoopBuffer& out, const NoteSpec& note);
void renderHat(LoopBuffer& out, const NoteSpec& note, bool open);
void renderCrash(LoopBuffer& out, const NoteSpec& note);
void renderSwell(LoopBuffer& out, const NoteSpec& note);
void renderBass(LoopBuffer& out, const NoteSpec& note);
void renderPad(LoopBuffer& out, const NoteSpec& note);
void renderPluck(LoopBuffer& out, const NoteSpec& note);
void renderLead(LoopBuffer& out, const NoteSpec& note);

}  // namespace music
