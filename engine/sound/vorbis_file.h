// Decodes Ogg Vorbis to interleaved 16-bit samples, through libvorbisfile
// reading and seeking a byte source: bytes in memory, or a file read a piece
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/sound/byte_source.h"

namespace kelvox::sound {

struct VorbisFormat {
  int channels = 0;
  int frequency = 0;
  size_t frames = 0;  // of the whole file, every link
};

class VorbisFile {
 public:
  VorbisFile();
  ~VorbisFile();
  VorbisFile(const VorbisFile&) = delete;
  VorbisFile& operator=(const VorbisFile&) = delete;

  // Opens the source, which this object keeps. False when it is not Ogg
  // Vorbis, or is in a format the renderer cannot play (other than mono or
  // stereo, links that disagree, no samples).
  bool Open(std::unique_ptr<ByteSource> source);
  // The same for bytes in memory, which must outlive this object.
  bool Open(const char* bytes, size_t size) { return Open(MakeMemorySource(bytes, size)); }
  const VorbisFormat& Format() const { return format; }

  // Decodes up to `frames` frames into `out` from the current position.
  // Fewer only at the end of the data (or where the rest cannot be decoded).
  size_t Read(int16_t* out, size_t frames);
  // Moves to `frame`, sample-exact. False when the data cannot seek there.
  bool Seek(size_t frame);

 private:
  struct State;
  std::unique_ptr<State> state;
  VorbisFormat format;
};

}  // namespace kelvox::sound
