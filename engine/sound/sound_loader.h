// The plug-in that accepts Ogg Vorbis files as sound data, held in memory or
// left in their file.
#pragma once

#include "engine/api/sound.h"

namespace kelvox::sound {

class SoundLoader : public scfImplementation<SoundLoader, iSndSysLoader> {
 public:
  csPtr<iSndSysData> LoadSound(iDataBuffer* buffer, const char* description) override;
  csPtr<iSndSysData> LoadSoundFile(iFile* file, const char* description) override;
};

}  // namespace kelvox::sound
