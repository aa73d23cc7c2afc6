#include "engine/sound/sound_stream.h"

namespace kelvox::sound {

csPtr<SoundStream> SoundStream::Create(SoundData* data, int mode3d) {
  if (!data) return csPtr<SoundStream>(nullptr);
  csRef<SoundStream> stream;
  stream.AttachNew(csPtr<SoundStream>(new SoundStream(data, mode3d)));
  if (!stream->decoder.Open(data->OpenSource())) return csPtr<SoundStream>(nullptr);
  stream->IncRef();
  return csPtr<SoundStream>(stream);
}

void SoundStream::Pause() {
  if (paused) return;
  paused = true;
  if (listener) listener->OnStreamPaused(true);
}

void SoundStream::Unpause() {
  if (!paused) return;
  if (ended) SetPosition(0);
  paused = false;
  if (listener) listener->OnStreamPaused(false);
}

void SoundStream::SetLoopState(int state) {
  loopState = state;
  // The decoder stopped at the end while the last frames still play: they
  // now go on into the beginning.
  if (loopState == CS_SNDSYS_STREAM_LOOP && decodeEnded && !ended) decodeEnded = !decoder.Seek(0);
}

bool SoundStream::SetPosition(size_t frame) {
  if (frame >= GetFrameCount()) return false;
  position = frame;
  ended = false;
  decodeEnded = !decoder.Seek(frame);
  if (listener) listener->OnStreamMoved();
  return true;
}

size_t SoundStream::Decode(int16_t* out, size_t frames) {
  const size_t channels = size_t(GetChannels());
  size_t done = 0;
  bool justRewound = false;
  while (done < frames && !decodeEnded) {
    size_t got = decoder.Read(out + done * channels, frames - done);
    done += got;
    if (done == frames) break;
    if (got > 0) justRewound = false;
    // The end of the data. Nothing read right after going back to the
    // beginning means nothing can be decoded at all: stop there.
    if (loopState == CS_SNDSYS_STREAM_LOOP && !justRewound && decoder.Seek(0)) {
      justRewound = true;
      continue;
    }
    decodeEnded = true;
  }
  return done;
}

void SoundStream::AdvancePlayed(size_t frames) {
  if (ended || frames == 0) return;
  const size_t count = GetFrameCount();
  const size_t to = position + frames;
  if (to < count) {
    position = to;
  } else if (loopState == CS_SNDSYS_STREAM_LOOP) {
    position = to % count;
  } else {
    position = count;
    ended = true;
    Pause();
  }
}

}  // namespace kelvox::sound
