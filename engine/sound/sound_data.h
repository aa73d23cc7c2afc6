// The encoded bytes of one Ogg Vorbis file, checked by the loader, with
// their format: held in memory (the short effects) or left in their file and
// read a piece at a time (the music). Every stream of the data decodes from
// a source of its own.
#pragma once

#include <memory>
#include <string>

#include "engine/api/sound.h"
#include "engine/api/vfs.h"
#include "engine/sound/byte_source.h"
#include "engine/sound/vorbis_file.h"

namespace kelvox::sound {

class SoundData : public scfImplementation<SoundData, iSndSysData> {
 public:
  SoundData(iDataBuffer* bytes, std::string description, const VorbisFormat& format)
      : bytes(bytes), description(std::move(description)), format(format) {}
  SoundData(iFile* file, std::string description, const VorbisFormat& format)
      : file(file), description(std::move(description)), format(format) {}

  const char* GetDescription() const override { return description.c_str(); }
  size_t GetFrameCount() const override { return format.frames; }
  int GetFrequency() const override { return format.frequency; }
  int GetChannels() const override { return format.channels; }

  // A source of the encoded bytes at their beginning, for one decoder.
  std::unique_ptr<ByteSource> OpenSource() const {
    if (file) return MakeFileSource(file);
    return MakeMemorySource(bytes ? bytes->GetData() : nullptr, bytes ? bytes->GetSize() : 0);
  }
  // The encoded bytes this object holds in memory: all of them, or none
  // when they stay in their file.
  size_t HeldBytes() const { return bytes ? bytes->GetSize() : 0; }
  const VorbisFormat& Format() const { return format; }

 private:
  csRef<iDataBuffer> bytes;
  csRef<iFile> file;
  std::string description;
  VorbisFormat format;
};

}  // namespace kelvox::sound
