/*
 * Plays short sounds on a small pool of OpenAL sources, timing each by the elapsed time passed to
 * Update rather than by asking OpenAL. Start picks a slot, attaches the shared buffer and plays;
 * Update, StopSound or a louder newcomer ends the voice through Stop, which returns its source for
 * reuse. Without a device the same bookkeeping runs silently.
 */
#include "engine/sound/effect_voices.h"

#include <algorithm>

namespace kelvox::sound {

namespace {
constexpr float kRolloff = 1.0f;
}

float HeardGain(float volume, float distance) {
  using V = EffectVoices;
  float d = std::clamp(distance, V::kReferenceDistance, V::kMaxDistance);
  // At volume 1, distance 80 or more gives 3 / (3 + 77) = 0.0375, and 3 or less gives 1.
  return volume * V::kReferenceDistance /
         (V::kReferenceDistance + kRolloff * (d - V::kReferenceDistance));
}

EffectVoices::EffectVoices(AlDevice* device) : device(device) {
  playing.reserve(kMaxVoices);
  if (!device) return;
  device->MakeCurrent();
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

EffectVoices::~EffectVoices() {
  // Stopping puts each voice's source on the free list, so the single delete below covers every
  // source made.
  for (Voice& voice : playing) Stop(voice);
  if (device && freeCount > 0) {
    device->MakeCurrent();
    alDeleteSources(ALsizei(freeCount), freeSources.data());
  }
}

float EffectVoices::HeardGainOf(const Voice& voice) const {
  // Master gain is left out, so voices keep their ranking even while muted.
  return voice.atListener ? voice.volume
                          : HeardGain(voice.volume, (voice.position - listener).Norm());
}

bool EffectVoices::Start(const EffectSound& sound, const csVector3& position, bool atListener,
                         float volume) {
  Voice voice;
  voice.sound = &sound;
  voice.position = atListener ? listener : position;
  voice.atListener = atListener;
  voice.volume = std::max(volume, 0.0f);
  voice.leftMs = sound.lengthMs;

  if (playing.size() >= kMaxVoices) {
    auto quietest = std::min_element(
        playing.begin(), playing.end(),
        [this](const Voice& a, const Voice& b) { return HeardGainOf(a) < HeardGainOf(b); });
    // A tie keeps the voice already playing.
    if (HeardGainOf(voice) <= HeardGainOf(*quietest)) return false;
    // Comes before the erase, which would lose the source; the new voice can then take it from the
    // free list.
    Stop(*quietest);
    playing.erase(quietest);
  }

  if (device && sound.buffer) {
    device->MakeCurrent();
    if (freeCount > 0) {
      voice.source = freeSources[--freeCount];
    } else if (madeSources < kMaxVoices) {
      // Clears any older error, so that the check below speaks for this call alone.
      alGetError();
      alGenSources(1, &voice.source);
      if (alGetError() != AL_NO_ERROR) voice.source = 0;
      if (voice.source) ++madeSources;
    }
    if (voice.source) {
      alSourcei(voice.source, AL_BUFFER, ALint(sound.buffer));
      alSourcef(voice.source, AL_REFERENCE_DISTANCE, kReferenceDistance);
      alSourcef(voice.source, AL_MAX_DISTANCE, kMaxDistance);
      alSourcef(voice.source, AL_ROLLOFF_FACTOR, kRolloff);
      Place(voice);
      alSourcePlay(voice.source);
    }
  }
  // Without a source it is still counted and timed: it plays into nothing.
  playing.push_back(voice);
  return true;
}

void EffectVoices::Place(const Voice& voice) {
  // A reused source keeps its last voice's settings, so each is set again here. A voice at the
  // listener is placed relative to it and needs no update when the listener moves.
  alSourcei(voice.source, AL_SOURCE_RELATIVE, voice.atListener ? AL_TRUE : AL_FALSE);
  csVector3 p = voice.atListener ? csVector3() : voice.position;
  alSource3f(voice.source, AL_POSITION, p.x, p.y, p.z);
  alSourcef(voice.source, AL_GAIN, voice.volume * masterGain);
}

void EffectVoices::SetListener(const csVector3& position, const csVector3& forward,
                               const csVector3& up) {
  listener = position;
  if (!device) return;
  device->MakeCurrent();
  alListener3f(AL_POSITION, position.x, position.y, position.z);
  const ALfloat orientation[] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

void EffectVoices::SetMasterGain(float gain) {
  masterGain = std::max(gain, 0.0f);
  if (!device) return;
  device->MakeCurrent();
  for (const Voice& voice : playing)
    if (voice.source) alSourcef(voice.source, AL_GAIN, voice.volume * masterGain);
}

void EffectVoices::Update(csTicks elapsedMs) {
  std::erase_if(playing, [this, elapsedMs](Voice& voice) {
    // With 30 ms left, a 16 ms step leaves 14 and the next one ends the voice.
    if (voice.leftMs > elapsedMs) {
      voice.leftMs -= elapsedMs;
      return false;
    }
    Stop(voice);
    return true;
  });
}

void EffectVoices::StopSound(const EffectSound* sound) {
  std::erase_if(playing, [this, sound](Voice& voice) {
    if (voice.sound != sound) return false;
    Stop(voice);
    return true;
  });
}

void EffectVoices::Stop(Voice& voice) {
  if (!voice.source || !device) return;
  device->MakeCurrent();
  alSourceStop(voice.source);
  // Detaching lets the bank delete the buffer later.
  alSourcei(voice.source, AL_BUFFER, 0);
  // Cannot overrun the array, since at most kMaxVoices sources are ever made and each is either
  // here or in one voice.
  freeSources[freeCount++] = voice.source;
  voice.source = 0;
}

}  // namespace kelvox::sound
