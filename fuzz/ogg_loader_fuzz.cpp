// Arbitrary bytes into the sound loader, held in memory and as an open file
// read a piece at a time (as the music is). What it accepts is decoded to the
// end as a stream that plays once, then again looping past its end, the way
// the renderer feeds a source, and whole as a short effect is kept. Every input goes in twice: as
// it is, and with the checksum of each page put right, so that changed bytes get past Ogg's checks
// into the Vorbis decoder instead of stopping at the first page.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/api/vfs.h"
#include "engine/sound/effect_bank.h"
#include "engine/sound/ogg_pages.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/sound_loader.h"
#include "engine/sound/sound_stream.h"

namespace {

using kelvox::sound::EffectBank;
using kelvox::sound::SoundData;
using kelvox::sound::SoundLoader;
using kelvox::sound::SoundStream;

constexpr size_t kChunkFrames = 2048;
constexpr size_t kPastTheEndFrames = 3 * kChunkFrames;
constexpr size_t kPageHeaderSize = 27;
constexpr size_t kSegmentCountAt = 26;
constexpr size_t kChecksumAt = 22;

size_t DecodeUpTo(SoundStream& stream, size_t frames, std::vector<int16_t>& chunk) {
  size_t done = 0;
  while (done < frames) {
    size_t got = stream.Decode(chunk.data(), std::min(kChunkFrames, frames - done));
    if (got == 0) break;
    done += got;
  }
  return done;
}

// Rewrites the checksum of each page of the run of whole pages at the start.
void RepairChecksums(std::vector<char>& bytes) {
  auto* data = reinterpret_cast<uint8_t*>(bytes.data());
  size_t at = 0;
  while (at + kPageHeaderSize <= bytes.size() && std::memcmp(data + at, "OggS", 4) == 0) {
    size_t segments = data[at + kSegmentCountAt];
    if (at + kPageHeaderSize + segments > bytes.size()) return;
    size_t size = kPageHeaderSize + segments;
    for (size_t i = 0; i < segments; ++i) size += data[at + kPageHeaderSize + i];
    if (at + size > bytes.size()) return;
    uint32_t crc = kelvox::sound::OggPageChecksum(data + at, size);
    for (int i = 0; i < 4; ++i) data[at + kChecksumAt + size_t(i)] = uint8_t(crc >> (8 * i));
    at += size;
  }
}

// The bytes as an open file of the VFS.
class MemoryFile : public scfImplementation<MemoryFile, iFile> {
 public:
  explicit MemoryFile(const std::vector<char>& bytes) : bytes(bytes) {}
  const char* GetName() const override { return "fuzz"; }
  size_t GetSize() const override { return bytes.size(); }
  size_t Read(char* out, size_t size) override {
    size_t n = std::min(size, bytes.size() - pos);
    if (n > 0) std::memcpy(out, bytes.data() + pos, n);
    pos += n;
    return n;
  }
  size_t GetPos() const override { return pos; }
  bool SetPos(size_t to) override {
    if (to > bytes.size()) return false;
    pos = to;
    return true;
  }
  const char* GetLastError() const override { return ""; }

 private:
  const std::vector<char>& bytes;
  size_t pos = 0;
};

void LoadAndDecode(const std::vector<char>& bytes, bool asFile) {
  csRef<SoundLoader> loader;
  loader.AttachNew(csPtr<SoundLoader>(new SoundLoader));
  csRef<iSndSysData> loaded;
  if (asFile) {
    csRef<iFile> file;
    file.AttachNew(csPtr<iFile>(new MemoryFile(bytes)));
    loaded = loader->LoadSoundFile(file, "fuzz");
  } else {
    csRef<iDataBuffer> buffer(csCreateDataBuffer(bytes));
    loaded = loader->LoadSound(buffer, "fuzz");
  }
  if (!loaded) return;
  auto* data = dynamic_cast<SoundData*>(static_cast<iSndSysData*>(loaded));
  if (!data || data->GetChannels() < 1 || data->GetChannels() > 2 || data->GetFrameCount() == 0)
    std::abort();  // the loader accepted what the renderer cannot play
  csRef<SoundStream> stream(SoundStream::Create(data, 0));
  if (!stream) std::abort();  // accepted data every stream must be able to open

  std::vector<int16_t> chunk(kChunkFrames * size_t(data->GetChannels()));
  size_t once = DecodeUpTo(*stream, SIZE_MAX, chunk);
  stream->SetLoopState(1);
  stream->ResetPosition();
  size_t looped = DecodeUpTo(*stream, once + kPastTheEndFrames, chunk);
  // Whatever decodes once decodes again: looping never runs dry.
  if (once > 0 && looped != once + kPastTheEndFrames) std::abort();

  // Kept whole as an effect: something to play, or refused.
  EffectBank bank(nullptr);
  if (bank.Add("fuzz", *data) && bank.Find("fuzz")->lengthMs == 0) std::abort();
}

}  // namespace

// libvorbisfile 1.3.7 loses a few bytes (its list of stream serial
// numbers) when it refuses some damaged headers; that is its leak, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::vector<char> input(bytes, bytes + size);
  for (bool asFile : {false, true}) LoadAndDecode(input, asFile);
  RepairChecksums(input);
  for (bool asFile : {false, true}) LoadAndDecode(input, asFile);
  return 0;
}
