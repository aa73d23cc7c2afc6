/*
 * Ties one stream to one voice, or to the clock when there is no device. Create claims the stream
 * by becoming its listener, and Detach gives it up. Pauses and moves arrive through the listener
 * calls at once, while Update does the regular work of each frame.
 */
#include "engine/sound/sound_source.h"

#include <algorithm>

namespace kelvox::sound {

namespace {
constexpr uint64_t kMsPerSecond = 1000;
}

csPtr<SoundSource> SoundSource::Create(SoundStream* stream, AlDevice* device) {
  if (!stream || stream->GetListener()) return csPtr<SoundSource>(nullptr);
  csRef<SoundSource> source;
  source.AttachNew(csPtr<SoundSource>(new SoundSource(stream)));
  if (device) {
    source->voice = AlVoice::Create(*device, *stream);
    if (!source->voice) return csPtr<SoundSource>(nullptr);
  }
  // Claimed only after the voice exists, so a failed Create leaves the stream free for another
  // source.
  stream->SetListener(source);
  // A stream already playing is heard from now on.
  if (!stream->IsPaused() && source->voice) source->voice->Update(*stream);
  source->IncRef();
  return csPtr<SoundSource>(source);
}

SoundSource::~SoundSource() { Detach(); }

void SoundSource::Detach() {
  voice.reset();
  if (stream && stream->GetListener() == this) stream->SetListener(nullptr);
}

void SoundSource::SetVolume(float v) {
  volume = std::max(v, 0.0f);
  if (voice) voice->SetGain(volume * masterGain);
}

void SoundSource::SetMasterGain(float gain) {
  masterGain = std::max(gain, 0.0f);
  if (voice) voice->SetGain(volume * masterGain);
}

void SoundSource::Update(csTicks elapsedMs) {
  if (voice) {
    voice->Update(*stream);
    return;
  }
  if (stream->IsPaused()) return;
  // The remainder carries part frames over: at 44100 Hz, 16 ms gives 705600, so 705 frames and 600
  // left; the next 16 ms gives 706200, so 706 frames and 200 left.
  uint64_t scaled = uint64_t(elapsedMs) * uint64_t(stream->GetFrequency()) + silentRemainder;
  silentRemainder = scaled % kMsPerSecond;
  stream->AdvancePlayed(size_t(scaled / kMsPerSecond));
}

void SoundSource::OnStreamPaused(bool paused) {
  if (!voice) return;
  if (paused)
    voice->Pause(*stream);
  else
    voice->Update(*stream);
}

void SoundSource::OnStreamMoved() {
  silentRemainder = 0;
  if (!voice) return;
  voice->Flush();
  if (!stream->IsPaused()) voice->Update(*stream);
}

}  // namespace kelvox::sound
