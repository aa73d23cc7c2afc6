// The plug-in that accepts Ogg Vorbis files as sound data.
#pragma once

#include "engine/api/sound.h"

namespace kelvox::sound {

class SoundLoader : public scfImplementation<SoundLoader, iSndSysLoader> {
 public:
  csPtr<iSndSysData> LoadSound(iDataBuffer* buffer, const char* description) override;
};

}  // namespace kelvox::sound
