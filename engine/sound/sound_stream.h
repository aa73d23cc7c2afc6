// A stream of one sound's data: its own decoder, pause and loop state, and
// the position being heard. The source that plays it pulls decoded frames
// ahead of the output and reports back what the output has played.
#pragma once

#include <cstdint>

#include "engine/api/sound.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/vorbis_file.h"

namespace kelvox::sound {

// Told at once when its stream is paused, played on or moved, so that sound
// already queued for the output stops or is dropped without waiting for the
// next frame.
class StreamListener {
 public:
  virtual void OnStreamPaused(bool paused) = 0;
  virtual void OnStreamMoved() = 0;

 protected:
  ~StreamListener() = default;
};

class SoundStream : public scfImplementation<SoundStream, iSndSysStream> {
 public:
  // A stream at the beginning, paused; null when the data cannot be decoded.
  static csPtr<SoundStream> Create(SoundData* data, int mode3d);

  void Pause() override;
  void Unpause() override;
  bool IsPaused() const override { return paused; }
  void SetLoopState(int loopState) override;
  int GetLoopState() const override { return loopState; }
  void ResetPosition() override { SetPosition(0); }
  size_t GetPosition() const override { return position; }
  bool SetPosition(size_t frame) override;
  size_t GetFrameCount() const override { return data->GetFrameCount(); }
  int GetFrequency() const override { return data->GetFrequency(); }
  const char* GetDescription() const override { return data->GetDescription(); }

  int GetChannels() const { return data->GetChannels(); }
  int Get3dMode() const { return mode3d; }

  // Decodes up to `frames` frames (interleaved 16-bit) into `out`, carrying
  // on from the beginning at the end of the data while the stream loops, so
  // that the join has no gap. Fewer once the data has ended without looping.
  size_t Decode(int16_t* out, size_t frames);
  bool DecodeEnded() const { return decodeEnded; }
  // The output has played `frames` more frames. Past the end the position
  // goes round when looping; otherwise the stream ends there, paused.
  void AdvancePlayed(size_t frames);

  void SetListener(StreamListener* l) { listener = l; }
  StreamListener* GetListener() const { return listener; }

 private:
  SoundStream(SoundData* data, int mode3d) : data(data), mode3d(mode3d) {}

  csRef<SoundData> data;
  VorbisFile decoder;
  int mode3d;
  StreamListener* listener = nullptr;  // the source playing this stream
  int loopState = CS_SNDSYS_STREAM_DONTLOOP;
  bool paused = true;
  size_t position = 0;       // heard now
  bool decodeEnded = false;  // the decoder reached the end without looping
  bool ended = false;        // the output played the last frame without looping
};

}  // namespace kelvox::sound
