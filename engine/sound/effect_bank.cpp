/*
 * Turns encoded sounds into mono samples and keeps one entry for each name, with its length and,
 * given a device, an OpenAL buffer. Add decodes, uploads and only then touches the map, so a
 * failure at any step leaves the earlier entry in use. Voices point at the entries and attach
 * their buffers, so they must be stopped before an entry is replaced or the bank destroyed.
 */
#include "engine/sound/effect_bank.h"

#include <cstdint>
#include <vector>

#include "engine/sound/vorbis_file.h"

namespace kelvox::sound {

namespace {

constexpr size_t kDecodeChunkFrames = 4096;
constexpr uint64_t kMsPerSecond = 1000;

// The whole data as mono samples: a sound placed in the world has one
// channel, so stereo is folded down.
std::vector<int16_t> DecodeMono(const SoundData& data) {
  std::vector<int16_t> mono;
  VorbisFile file;
  if (!file.Open(data.OpenSource())) return mono;
  const int channels = file.Format().channels;
  mono.reserve(file.Format().frames);
  std::vector<int16_t> chunk(kDecodeChunkFrames * size_t(channels));
  for (;;) {
    size_t frames = file.Read(chunk.data(), kDecodeChunkFrames);
    if (frames == 0) break;
    for (size_t f = 0; f < frames; ++f) {
      int sum = 0;
      for (int c = 0; c < channels; ++c) sum += chunk[f * size_t(channels) + size_t(c)];
      // The sum is taken in int, so two full-scale samples cannot overflow; 100 and 50 give 75.
      mono.push_back(int16_t(sum / channels));
    }
    if (frames < kDecodeChunkFrames) break;  // the end, or what cannot be decoded
  }
  return mono;
}

}  // namespace

EffectBank::~EffectBank() {
  for (auto& [name, sound] : sounds) Release(sound);
}

bool EffectBank::Add(const std::string& name, const SoundData& data) {
  ++decodes;
  std::vector<int16_t> samples = DecodeMono(data);
  if (samples.empty()) return false;

  EffectSound sound;
  sound.name = name;
  sound.frames = samples.size();
  sound.frequency = data.Format().frequency;
  // Rounds up so that a voice timed by this length is not cut short: 44101 frames at 44100 Hz give
  // 1001 ms.
  sound.lengthMs = csTicks((uint64_t(sound.frames) * kMsPerSecond + uint64_t(sound.frequency) - 1) /
                           uint64_t(sound.frequency));
  if (device) {
    device->MakeCurrent();
    alGetError();
    alGenBuffers(1, &sound.buffer);
    if (alGetError() != AL_NO_ERROR) return false;
    alBufferData(sound.buffer, AL_FORMAT_MONO16, samples.data(),
                 ALsizei(samples.size() * sizeof(int16_t)), sound.frequency);
    if (alGetError() != AL_NO_ERROR) {
      Release(sound);
      return false;
    }
  }
  auto at = sounds.find(name);
  if (at != sounds.end()) {
    // OpenAL refuses to delete a buffer still attached to a source. Assigning into the existing
    // entry keeps its address, so pointers from Find stay valid.
    Release(at->second);
    at->second = sound;
  } else {
    sounds.emplace(name, sound);
  }
  return true;
}

const EffectSound* EffectBank::Find(const std::string& name) const {
  auto at = sounds.find(name);
  return at == sounds.end() ? nullptr : &at->second;
}

void EffectBank::Release(EffectSound& sound) {
  if (!sound.buffer || !device) return;
  device->MakeCurrent();
  alDeleteBuffers(1, &sound.buffer);
  sound.buffer = 0;
}

}  // namespace kelvox::sound
