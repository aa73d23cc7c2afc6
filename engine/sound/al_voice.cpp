#include "engine/sound/al_voice.h"

#include <AL/alext.h>

#include <algorithm>

namespace kelvox::sound {

namespace {

// Fill this many buffers in one frame while less than half the queue is
// left to play (at the start, after a move or after the output ran dry);
// otherwise one a frame, which keeps ahead of the output at any frame rate
// above about 20 per second.
constexpr int kCatchUpBuffersPerUpdate = 4;
constexpr int kSteadyBuffersPerUpdate = 1;

}  // namespace

std::unique_ptr<AlVoice> AlVoice::Create(AlDevice& device, const SoundStream& stream) {
  std::unique_ptr<AlVoice> voice(new AlVoice(device, stream.GetChannels(), stream.GetFrequency()));
  // Music with no place in the world goes to the speakers as it was mixed.
  bool flatStereo = stream.GetChannels() == 2 && stream.Get3dMode() == CS_SND3D_DISABLE &&
                    device.HasDirectChannels();
  if (!voice->Init(flatStereo)) return nullptr;
  return voice;
}

AlVoice::AlVoice(AlDevice& device, int channels, int frequency)
    : device(device),
      format(channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16),
      frequency(frequency),
      channels(channels),
      scratch(kBufferFrames * size_t(channels)) {}

bool AlVoice::Init(bool flatStereo) {
  device.MakeCurrent();
  alGetError();
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return false;
  haveSource = true;
  alGenBuffers(kBufferCount, buffers.data());
  if (alGetError() != AL_NO_ERROR) return false;
  haveBuffers = true;
  freeBuffers = buffers;
  freeCount = kBufferCount;
  // Heard where the listener is, whatever the listener does.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  if (flatStereo) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  return alGetError() == AL_NO_ERROR;
}

AlVoice::~AlVoice() {
  device.MakeCurrent();
  if (haveSource) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
  }
  if (haveBuffers) alDeleteBuffers(kBufferCount, buffers.data());
}

void AlVoice::SetGain(float gain) {
  device.MakeCurrent();
  alSourcef(source, AL_GAIN, gain);
}

void AlVoice::Pause(SoundStream& stream) {
  device.MakeCurrent();
  alSourcePause(source);
  ReclaimPlayed();
  ReportPlayed(stream);
}

void AlVoice::Flush() {
  device.MakeCurrent();
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  freeBuffers = buffers;
  freeCount = kBufferCount;
  queuedFrames = 0;
  unqueuedFrames = 0;
  reportedFrames = 0;
  started = false;
}

void AlVoice::Update(SoundStream& stream) {
  device.MakeCurrent();
  ReclaimPlayed();
  ReportPlayed(stream);
  if (stream.IsPaused()) return;
  int added = Refill(stream);
  StartIfStopped(stream, added);
}

size_t AlVoice::FramesOf(ALuint buffer) const {
  auto at = std::find(buffers.begin(), buffers.end(), buffer);
  return at == buffers.end() ? 0 : bufferFrames[size_t(at - buffers.begin())];
}

void AlVoice::ReclaimPlayed() {
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  TakeBackOldest(processed);
}

void AlVoice::TakeBackOldest(int count) {
  count = std::min(count, kBufferCount - freeCount);
  if (count <= 0) return;
  alSourceUnqueueBuffers(source, count, freeBuffers.data() + freeCount);
  for (int i = 0; i < count; ++i) {
    size_t frames = FramesOf(freeBuffers[size_t(freeCount + i)]);
    queuedFrames -= std::min(frames, queuedFrames);
    unqueuedFrames += frames;
  }
  freeCount += count;
}

void AlVoice::ReportPlayed(SoundStream& stream) {
  ALint offset = 0;
  alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
  // The offset counts from the first buffer still queued; while the output
  // finishes a buffer between the two queries it may briefly look smaller.
  uint64_t played = unqueuedFrames + uint64_t(std::max<ALint>(offset, 0));
  if (played <= reportedFrames) return;
  stream.AdvancePlayed(size_t(played - reportedFrames));
  reportedFrames = played;
}

int AlVoice::Refill(SoundStream& stream) {
  ALint offset = 0;
  alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
  size_t ahead = queuedFrames - std::min(queuedFrames, size_t(std::max<ALint>(offset, 0)));
  int fills = ahead < kQueueFrames / 2 ? kCatchUpBuffersPerUpdate : kSteadyBuffersPerUpdate;
  int added = 0;
  for (; added < fills && freeCount > 0 && !stream.DecodeEnded(); ++added) {
    size_t frames = stream.Decode(scratch.data(), kBufferFrames);
    if (frames == 0) break;
    ALuint buffer = freeBuffers[size_t(--freeCount)];
    bufferFrames[size_t(std::find(buffers.begin(), buffers.end(), buffer) - buffers.begin())] =
        frames;
    alBufferData(buffer, format, scratch.data(),
                 ALsizei(frames * size_t(channels) * sizeof(int16_t)), frequency);
    alSourceQueueBuffers(source, 1, &buffer);
    queuedFrames += frames;
  }
  return added;
}

void AlVoice::StartIfStopped(SoundStream& stream, int added) {
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || queuedFrames == 0) return;
  if (state == AL_STOPPED) {
    // It ran out: everything queued before this frame's buffers has been
    // heard. OpenAL counts a stopped source's new buffers as played too, so
    // take back just the older ones, or playing again would repeat them.
    TakeBackOldest(kBufferCount - freeCount - added);
    ReportPlayed(stream);
    if (stream.IsPaused()) return;  // that was the end of the data
    if (started) ++underruns;
  }
  alSourcePlay(source);
  started = true;
}

}  // namespace kelvox::sound
