#include "engine/sound/sound_loader.h"

#include "engine/api/vfs.h"
#include "engine/sound/ogg_pages.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/vorbis_file.h"
#include "engine/sound/vorbis_setup_check.h"

namespace kelvox::sound {

csPtr<iSndSysData> SoundLoader::LoadSound(iDataBuffer* buffer, const char* description) {
  if (!buffer || buffer->GetSize() == 0) return csPtr<iSndSysData>(nullptr);
  const char* bytes = buffer->GetData();
  size_t size = buffer->GetSize();
  // Checked before libvorbis sees them: a file cut short would otherwise
  // play as a shorter one and loop early, and some damaged setup headers
  // crash libvorbis.
  auto usable = [](uint32_t, int, const uint8_t* packet, size_t packetSize) {
    return VorbisSetupCodebooksUsable(packet, packetSize);
  };
  if (!WalkOggPages(bytes, size, usable)) return csPtr<iSndSysData>(nullptr);
  VorbisFile file;
  if (!file.Open(bytes, size)) return csPtr<iSndSysData>(nullptr);
  return csPtr<iSndSysData>(new SoundData(buffer, description ? description : "", file.Format()));
}

}  // namespace kelvox::sound
