// The encoded bytes of one Ogg Vorbis file, checked by the loader, with
// their format. Every stream of the data decodes the bytes on its own.
#pragma once

#include <string>

#include "engine/api/sound.h"
#include "engine/api/vfs.h"
#include "engine/sound/vorbis_file.h"

namespace kelvox::sound {

class SoundData : public scfImplementation<SoundData, iSndSysData> {
 public:
  SoundData(iDataBuffer* bytes, std::string description, const VorbisFormat& format)
      : bytes(bytes), description(std::move(description)), format(format) {}

  const char* GetDescription() const override { return description.c_str(); }
  size_t GetFrameCount() const override { return format.frames; }
  int GetFrequency() const override { return format.frequency; }
  int GetChannels() const override { return format.channels; }

  const char* Bytes() const { return bytes->GetData(); }
  size_t Size() const { return bytes->GetSize(); }
  const VorbisFormat& Format() const { return format; }

 private:
  csRef<iDataBuffer> bytes;
  std::string description;
  VorbisFormat format;
};

}  // namespace kelvox::sound
