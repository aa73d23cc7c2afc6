#include "engine/sound/vorbis_file.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace kelvox::sound {

namespace {

constexpr int kMaxChannels = 2;         // OpenAL's mono and stereo 16-bit formats
constexpr long kMaxFrequency = 384000;  // far above any real file; guards the arithmetic
constexpr int kBytesPerSample = 2;
constexpr int kLittleEndian = 0;
constexpr int kSigned = 1;
// A damaged page makes ov_read report a hole and carry on; this many in a
// row without a sample means the rest of the data is unusable.
constexpr int kMaxErrorsInARow = 16;

}  // namespace

// libvorbisfile reads the source through these, with the state as its
// data source; closing the file drops the source.
struct VorbisFile::State {
  std::unique_ptr<ByteSource> source;
  OggVorbis_File file{};
  bool open = false;
  ~State() {
    if (open) ov_clear(&file);
  }

  static size_t ReadCb(void* out, size_t itemSize, size_t items, void* self) {
    auto* s = static_cast<State*>(self);
    size_t got = s->source && itemSize > 0 ? s->source->Read(out, itemSize * items) / itemSize : 0;
    // libvorbisfile takes an empty read with errno set for a failure, and
    // errno may hold anything from before: a source that gives no more has
    // ended, as far as decoding goes.
    errno = 0;
    return got;
  }
  static int SeekCb(void* self, ogg_int64_t offset, int whence) {
    auto* s = static_cast<State*>(self);
    if (!s->source) return -1;
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
      base = ogg_int64_t(s->source->Tell());
    else if (whence == SEEK_END)
      base = ogg_int64_t(s->source->Size());
    else if (whence != SEEK_SET)
      return -1;
    ogg_int64_t to = base + offset;
    if (to < 0 || !s->source->Seek(size_t(to))) return -1;
    return 0;
  }
  static long TellCb(void* self) {
    auto* s = static_cast<State*>(self);
    return s->source ? long(s->source->Tell()) : -1;
  }
  static int CloseCb(void* self) {
    static_cast<State*>(self)->source.reset();
    return 0;
  }
};

VorbisFile::VorbisFile() = default;
VorbisFile::~VorbisFile() = default;

bool VorbisFile::Open(std::unique_ptr<ByteSource> source) {
  state = std::make_unique<State>();
  format = VorbisFormat();
  if (!source || source->Size() == 0) return false;
  state->source = std::move(source);
  ov_callbacks callbacks{&State::ReadCb, &State::SeekCb, &State::CloseCb, &State::TellCb};
  if (ov_open_callbacks(state.get(), &state->file, nullptr, 0, callbacks) != 0) return false;
  state->open = true;

  OggVorbis_File* vf = &state->file;
  if (!ov_seekable(vf)) return false;
  const vorbis_info* first = ov_info(vf, 0);
  if (!first || first->channels < 1 || first->channels > kMaxChannels || first->rate <= 0 ||
      first->rate > kMaxFrequency)
    return false;
  // One format for the whole file: a buffer's format is fixed for its source.
  for (long link = 1; link < ov_streams(vf); ++link) {
    const vorbis_info* info = ov_info(vf, int(link));
    if (!info || info->channels != first->channels || info->rate != first->rate) return false;
  }
  ogg_int64_t total = ov_pcm_total(vf, -1);
  if (total <= 0) return false;
  format.channels = first->channels;
  format.frequency = int(first->rate);
  format.frames = size_t(total);
  return true;
}

size_t VorbisFile::Read(int16_t* out, size_t frames) {
  if (!state || !state->open || format.channels == 0) return 0;
  const size_t frameBytes = size_t(format.channels) * kBytesPerSample;
  char* to = reinterpret_cast<char*>(out);
  size_t done = 0;
  int errors = 0;
  while (done < frames && errors < kMaxErrorsInARow) {
    int link = 0;
    int room = int(std::min<size_t>((frames - done) * frameBytes, INT_MAX / 2));
    long got = ov_read(&state->file, to + done * frameBytes, room, kLittleEndian, kBytesPerSample,
                       kSigned, &link);
    if (got == 0) break;  // end of the data
    if (got < 0) {
      if (got != OV_HOLE) break;
      ++errors;
      continue;
    }
    errors = 0;
    done += size_t(got) / frameBytes;
  }
  return done;
}

bool VorbisFile::Seek(size_t frame) {
  if (!state || !state->open || frame > format.frames) return false;
  return ov_pcm_seek(&state->file, ogg_int64_t(frame)) == 0;
}

}  // namespace kelvox::sound
