// One OpenAL source fed from a stream through a queue of small buffers:
// decoded a little ahead of what is heard, refilled once a frame, so the
// whole track is never decoded at once and no frame pays for much decoding.
#pragma once

#include <AL/al.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sound/al_device.h"
#include "engine/sound/sound_stream.h"

namespace kelvox::sound {

class AlVoice {
 public:
  static constexpr int kBufferCount = 16;
  static constexpr size_t kBufferFrames = 2048;  // 46 ms at 44.1 kHz
  static constexpr size_t kQueueFrames = kBufferCount * kBufferFrames;

  // Null when OpenAL cannot make a source or its buffers.
  static std::unique_ptr<AlVoice> Create(AlDevice& device, const SoundStream& stream);
  ~AlVoice();
  AlVoice(const AlVoice&) = delete;
  AlVoice& operator=(const AlVoice&) = delete;

  void SetGain(float gain);
  // Takes back the buffers the output has played, tells the stream how far
  // it got, decodes ahead while the stream plays, and starts the output
  // when it should play and does not (at first, after a pause, after it ran
  // dry).
  void Update(SoundStream& stream);
  // Holds the output where it is and tells the stream how far it got, so
  // that a paused stream's position is what was played.
  void Pause(SoundStream& stream);
  // Drops everything queued, for a stream that moved.
  void Flush();
  // Times the output ran dry while it should have played.
  int UnderrunCount() const { return underruns; }

 private:
  AlVoice(AlDevice& device, int channels, int frequency);
  bool Init(bool flatStereo);
  void ReclaimPlayed();
  void TakeBackOldest(int count);
  void ReportPlayed(SoundStream& stream);
  // Returns how many buffers it queued.
  int Refill(SoundStream& stream);
  void StartIfStopped(SoundStream& stream, int added);
  size_t FramesOf(ALuint buffer) const;

  AlDevice& device;
  const ALenum format;
  const int frequency;
  const int channels;
  ALuint source = 0;
  bool haveSource = false;
  std::array<ALuint, kBufferCount> buffers{};
  bool haveBuffers = false;
  std::array<size_t, kBufferCount> bufferFrames{};  // frames in each queued buffer
  std::array<ALuint, kBufferCount> freeBuffers{};
  int freeCount = 0;
  std::vector<int16_t> scratch;  // one buffer of decoded samples
  size_t queuedFrames = 0;       // in the buffers still queued
  uint64_t unqueuedFrames = 0;   // in the buffers played and taken back
  uint64_t reportedFrames = 0;   // played frames the stream has been told of
  bool started = false;
  int underruns = 0;
};

}  // namespace kelvox::sound
