// The sound renderer plug-in: OpenAL output, the streams and sources made
// for it, fed once a frame in the logic phase, and the "sounds" section of
// the state dump. With no output device it still makes streams and sources
// and plays into nothing.
#pragma once

#include <memory>
#include <vector>

#include "engine/api/clock.h"
#include "engine/api/dump.h"
#include "engine/api/event.h"
#include "engine/api/plugin.h"
#include "engine/api/sound.h"
#include "engine/sound/al_device.h"
#include "engine/sound/sound_source.h"
#include "engine/sound/sound_stream.h"

namespace kelvox::sound {

class SoundRenderer : public scfImplementation<SoundRenderer, iSndSysRenderer, iComponent,
                                               iStateDumper, iEventHandler> {
 public:
  // Opens the default output at Initialize, or plays through `output`.
  explicit SoundRenderer(std::unique_ptr<AlDevice> output = nullptr);
  ~SoundRenderer() override;

  bool Initialize(iObjectRegistry* reg) override;

  csPtr<iSndSysStream> CreateStream(iSndSysData* data, int mode3d) override;
  csPtr<iSndSysSource> CreateSource(iSndSysStream* stream) override;
  bool RemoveSource(iSndSysSource* source) override;
  bool RemoveStream(iSndSysStream* stream) override;

  void DumpState(nlohmann::json& root) override;
  bool HandleEvent(iEvent& ev) override;

  // Feeds every source for a frame that advanced the clock by `elapsedMs`.
  void Update(csTicks elapsedMs);
  bool HasOutput() const { return device != nullptr; }
  int UnderrunCount() const;

 private:
  void DetachAll();

  iObjectRegistry* registry = nullptr;  // owns this plug-in
  std::unique_ptr<AlDevice> device;
  csWeakRef<iEventQueue> queue;
  csWeakRef<iStateDumpRegistry> dumps;
  csWeakRef<iVirtualClock> clock;
  csEventID frameLogic = CS_EVENT_INVALID;
  std::vector<csRef<SoundStream>> streams;
  std::vector<csRef<SoundSource>> sources;
};

}  // namespace kelvox::sound
