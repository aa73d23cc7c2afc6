// The one-shot voices of the effects: at most kMaxVoices at once, each a
// sound at a world point (or at the listener) playing for its length by the
// virtual clock. When all are taken, a new sound takes the place of the one
// heard quietest, or is dropped if it would be quieter still.
#pragma once

#include <AL/al.h>

#include <array>
#include <vector>

#include "engine/api/clock.h"
#include "engine/api/math.h"
#include "engine/sound/al_device.h"
#include "engine/sound/effect_bank.h"

namespace kelvox::sound {

// How loud a sound of `volume` at `distance` from the listener is heard:
// OpenAL's inverse distance clamped model with the settings below.
float HeardGain(float volume, float distance);

class EffectVoices {
 public:
  static constexpr size_t kMaxVoices = 16;
  // Full volume up to this distance, half at twice it, a third at three times.
  static constexpr float kReferenceDistance = 3.0f;
  // No quieter beyond this distance.
  static constexpr float kMaxDistance = 80.0f;

  struct Voice {
    const EffectSound* sound = nullptr;
    csVector3 position;
    bool atListener = false;
    float volume = 1.0f;
    csTicks leftMs = 0;
    ALuint source = 0;  // 0 without an output
  };

  explicit EffectVoices(AlDevice* device);
  ~EffectVoices();
  EffectVoices(const EffectVoices&) = delete;
  EffectVoices& operator=(const EffectVoices&) = delete;

  // False when the sound was dropped for louder ones.
  bool Start(const EffectSound& sound, const csVector3& position, bool atListener, float volume);
  void SetListener(const csVector3& position, const csVector3& forward, const csVector3& up);
  // The gain of every voice, 1 by default; 0 silences them while they go on.
  void SetMasterGain(float gain);
  // Ends the voices whose sounds have played out after `elapsedMs` more.
  void Update(csTicks elapsedMs);
  // Ends every voice playing `sound` (it is about to change).
  void StopSound(const EffectSound* sound);

  const std::vector<Voice>& Playing() const { return playing; }
  float HeardGainOf(const Voice& voice) const;

 private:
  void Stop(Voice& voice);
  void Place(const Voice& voice);

  AlDevice* device;  // not owned; null without an output
  std::vector<Voice> playing;
  std::array<ALuint, kMaxVoices> freeSources{};
  size_t freeCount = 0;
  size_t madeSources = 0;
  csVector3 listener;
  float masterGain = 1.0f;
};

}  // namespace kelvox::sound
