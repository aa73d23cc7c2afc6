// make_sfx: synthesises the game's short sound effects and writes each as a
// mono Ogg Vorbis file NAME.ogg in the output directory. The output is the
// same on every run.
//
// Usage: make_sfx OUTPUT_DIR
#include <cmath>
#include <cstdio>
#include <string>

#include "dsp.h"
#include "ogg_writer.h"
#include "sound_effects.h"

namespace {
constexpr float kVorbisQuality = 0.4f;
constexpr int kSampleRateHz = static_cast<int>(music::kSampleRate);
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  for (const music::SoundEffect& effect : music::makeSoundEffects()) {
    music::OggTags tags;
    tags.entries = {{"TITLE", effect.name}, {"DESCRIPTION", effect.what}};
    const std::string path = dir + "/" + effect.name + ".ogg";
    const std::string error =
        music::writeOggVorbisMono(path, effect.samples, kSampleRateHz, kVorbisQuality, tags);
    if (!error.empty()) {
      std::fprintf(stderr, "make_sfx: %s\n", error.c_str());
      return 1;
    }
    std::printf("wrote %s: %s, %.3f s\n", path.c_str(), effect.what.c_str(),
                static_cast<double>(effect.samples.size()) / music::kSampleRate);
  }
  return 0;
}
