#include "engine/sound/sound_loader.h"

#include "engine/api/vfs.h"
#include "engine/sound/byte_source.h"
#include "engine/sound/ogg_pages.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/vorbis_file.h"
#include "engine/sound/vorbis_setup_check.h"

namespace kelvox::sound {

namespace {

// Hours of music; a larger file would take seconds to check.
constexpr size_t kMaxFileBytes = size_t{256} << 20;

// The format of the Ogg Vorbis bytes of `source`; false when they are not a
// whole, playable file.
bool Check(std::unique_ptr<ByteSource> source, VorbisFormat& format) {
  if (!source || source->Size() == 0 || source->Size() > kMaxFileBytes) return false;
  // Checked before libvorbis sees them: a file cut short would otherwise
  // play as a shorter one and loop early, and some damaged setup headers
  // crash libvorbis.
  auto usable = [](uint32_t, int, const uint8_t* packet, size_t packetSize) {
    return VorbisSetupCodebooksUsable(packet, packetSize);
  };
  if (!WalkOggPages(*source, usable) || !source->Seek(0)) return false;
  VorbisFile file;
  if (!file.Open(std::move(source))) return false;
  format = file.Format();
  return true;
}

}  // namespace

csPtr<iSndSysData> SoundLoader::LoadSound(iDataBuffer* buffer, const char* description) {
  VorbisFormat format;
  if (!buffer || !Check(MakeMemorySource(buffer->GetData(), buffer->GetSize()), format))
    return csPtr<iSndSysData>(nullptr);
  return csPtr<iSndSysData>(new SoundData(buffer, description ? description : "", format));
}

csPtr<iSndSysData> SoundLoader::LoadSoundFile(iFile* file, const char* description) {
  VorbisFormat format;
  if (!file || !Check(MakeFileSource(file), format)) return csPtr<iSndSysData>(nullptr);
  return csPtr<iSndSysData>(new SoundData(file, description ? description : "", format));
}

}  // namespace kelvox::sound
