// A source playing one stream: through an OpenAL voice when the renderer
// has an output, otherwise into nothing, the stream then moving on with the
// virtual clock so that its state is the same as if it were heard.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/api/clock.h"
#include "engine/api/sound.h"
#include "engine/sound/al_voice.h"
#include "engine/sound/sound_stream.h"

namespace kelvox::sound {

class SoundSource : public scfImplementation<SoundSource, iSndSysSource>, private StreamListener {
 public:
  // Plays `stream` through `device`, or silently when `device` is null.
  // Null when the device cannot make a voice.
  static csPtr<SoundSource> Create(SoundStream* stream, AlDevice* device);
  ~SoundSource() override;

  void SetVolume(float volume) override;
  float GetVolume() const override { return volume; }
  iSndSysStream* GetStream() override { return stream; }

  // A gain under the volume, set by the renderer for all its streams.
  void SetMasterGain(float gain);
  SoundStream* Stream() const { return stream; }
  // Keeps the output fed, or moves the stream on by `elapsedMs` when silent.
  void Update(csTicks elapsedMs);
  // Stops the output for good and lets go of the stream's events; the
  // renderer does this when the source is removed or the renderer closes.
  void Detach();
  int UnderrunCount() const { return voice ? voice->UnderrunCount() : 0; }

 private:
  explicit SoundSource(SoundStream* stream) : stream(stream) {}
  void OnStreamPaused(bool paused) override;
  void OnStreamMoved() override;

  csRef<SoundStream> stream;
  std::unique_ptr<AlVoice> voice;
  float volume = 1.0f;
  float masterGain = 1.0f;
  uint64_t silentRemainder = 0;  // of frames times 1000, between frames
};

}  // namespace kelvox::sound
