// The game's short sound effects, synthesised from the music's building
// blocks: one mono signal per effect, the same on every run.
#pragma once

#include <string>
#include <vector>

namespace music {

struct SoundEffect {
  std::string name;  // the file is NAME.ogg
  std::string what;  // a line for the tags and the listing
  std::vector<float> samples;
};

// Every effect, each set to the same peak and ending in silence.
std::vector<SoundEffect> makeSoundEffects();

}  // namespace music
