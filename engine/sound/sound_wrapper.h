// A loaded sound under its name: the data and a stream of it.
#pragma once

#include <string>

#include "engine/api/sound.h"

namespace kelvox::sound {

class SoundWrapper : public scfImplementation<SoundWrapper, iSndSysWrapper> {
 public:
  SoundWrapper(std::string name, iSndSysData* data, iSndSysStream* stream)
      : name(std::move(name)), data(data), stream(stream) {}

  const char* GetName() const override { return name.c_str(); }
  iSndSysData* GetData() override { return data; }
  iSndSysStream* GetStream() override { return stream; }

 private:
  std::string name;
  csRef<iSndSysData> data;
  csRef<iSndSysStream> stream;
};

}  // namespace kelvox::sound
