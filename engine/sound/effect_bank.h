// The short sounds kept for effects: each decoded whole once, to mono
// 16-bit samples, and handed to the output as one OpenAL buffer that every
// voice playing it shares. Without an output only its length is kept.
#pragma once

#include <AL/al.h>

#include <map>
#include <string>

#include "engine/api/clock.h"
#include "engine/sound/al_device.h"
#include "engine/sound/sound_data.h"

namespace kelvox::sound {

struct EffectSound {
  std::string name;
  size_t frames = 0;
  int frequency = 0;
  csTicks lengthMs = 0;
  ALuint buffer = 0;  // 0 without an output
};

class EffectBank {
 public:
  explicit EffectBank(AlDevice* device) : device(device) {}
  ~EffectBank();
  EffectBank(const EffectBank&) = delete;
  EffectBank& operator=(const EffectBank&) = delete;

  // Decodes `data` and keeps it under `name`, in place of the one before.
  // False (keeping the one before) when it does not decode to any sample.
  bool Add(const std::string& name, const SoundData& data);
  // Null when there is no sound of that name.
  const EffectSound* Find(const std::string& name) const;
  // How many times sound data has been decoded, for checking that playing
  // never decodes.
  int DecodeCount() const { return decodes; }

 private:
  void Release(EffectSound& sound);

  AlDevice* device;  // not owned; null without an output
  std::map<std::string, EffectSound, std::less<>> sounds;
  int decodes = 0;
};

}  // namespace kelvox::sound
