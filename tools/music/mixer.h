// Renders a score through the instruments, effects and master bus into one stereo loop.
#pragma once

#include <vector>

#include "loop_buffer.h"
#include "score.h"

namespace music {

LoopBuffer renderTrack(const std::vector<NoteEvent>& score);

}  // namespace music
