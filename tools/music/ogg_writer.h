// Encodes a stereo or mono float signal to an Ogg Vorbis file with libvorbisenc.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace music {

struct OggTags {
  std::vector<std::pair<std::string, std::string>> entries;
};

// Returns an empty string on success, otherwise what went wrong.
std::string writeOggVorbis(const std::string& path, const std::vector<float>& left,
                           const std::vector<float>& right, int sampleRate, float quality,
                           const OggTags& tags);

// The same for one channel (sound effects placed in the world by the game).
std::string writeOggVorbisMono(const std::string& path, const std::vector<float>& samples,
                               int sampleRate, float quality, const OggTags& tags);

}  // namespace music
