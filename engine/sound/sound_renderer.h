// The sound renderer plug-in: OpenAL output, the streams and sources made
// for it, fed once a frame in the logic phase, the short effects placed in
// the world, and the "sounds" and "effects" sections of the state dump.
// With no output device it still makes streams, sources and effects and
// plays into nothing. The command line sets the volume of the streams (the
// music) and of the effects.
#pragma once

#include <future>
#include <memory>
#include <vector>

#include "engine/api/clock.h"
#include "engine/api/dump.h"
#include "engine/api/event.h"
#include "engine/api/plugin.h"
#include "engine/api/sound.h"
#include "engine/sound/al_device.h"
#include "engine/sound/effect_bank.h"
#include "engine/sound/effect_voices.h"
#include "engine/sound/sound_source.h"
#include "engine/sound/sound_stream.h"

namespace kelvox::sound {

class SoundRenderer : public scfImplementation<SoundRenderer, iSndSysRenderer, iSndSysEffects,
                                               iComponent, iStateDumper, iEventHandler> {
 public:
  // Plays through `device`, or through the default output, which
  // Initialize starts opening on a thread of its own: OpenAL takes tens of
  // milliseconds to set up its mixer, time the window's opening hides. The
  // first call that needs the output waits for it.
  explicit SoundRenderer(std::unique_ptr<AlDevice> device = nullptr);
  ~SoundRenderer() override;

  bool Initialize(iObjectRegistry* reg) override;

  csPtr<iSndSysStream> CreateStream(iSndSysData* data, int mode3d) override;
  csPtr<iSndSysSource> CreateSource(iSndSysStream* stream) override;
  bool RemoveSource(iSndSysSource* source) override;
  bool RemoveStream(iSndSysStream* stream) override;
  void SetVolumes(float music, float effects) override;

  bool Register(const char* name, iSndSysData* data) override;
  bool IsRegistered(const char* name) const override;
  bool Play(const char* name, const csVector3& position, float volume = 1.0f) override;
  bool PlayAtListener(const char* name, float volume = 1.0f) override;
  void SetListener(const csVector3& position, const csVector3& forward,
                   const csVector3& up) override;
  size_t GetPlayingCount() const override;

  void DumpState(nlohmann::json& root) override;
  bool HandleEvent(iEvent& ev) override;

  // Feeds every source for a frame that advanced the clock by `elapsedMs`.
  void Update(csTicks elapsedMs);
  bool HasOutput() const { return Out().device != nullptr; }
  int UnderrunCount() const;
  // The gains the framework's options or SetVolumes ask for (1 without them).
  float MusicGain() const { return musicGain; }
  float EffectsGain() const { return effectsGain; }
  // The effects' decoded sounds; null before Initialize.
  const EffectBank* Effects() const { return Out().effects.get(); }

 private:
  void DetachAll();
  bool StartEffect(const char* name, const csVector3& position, bool atListener, float volume);

  // The output and what plays through it, made once it has opened.
  struct Output {
    std::unique_ptr<AlDevice> device;  // null without one: sounds play silently
    std::unique_ptr<EffectBank> effects;
    std::unique_ptr<EffectVoices> voices;
  };
  // The output, waited for and its effects and voices made at the first
  // call after Initialize; empty before it.
  Output& Out() const;

  iObjectRegistry* registry = nullptr;  // owns this plug-in
  // Completed by the first Out(), whatever the constness of its caller.
  mutable std::future<std::unique_ptr<AlDevice>> opening;
  mutable bool outputPending = false;
  mutable Output output;
  csWeakRef<iEventQueue> queue;
  csWeakRef<iStateDumpRegistry> dumps;
  csWeakRef<iVirtualClock> clock;
  csEventID frameLogic = CS_EVENT_INVALID;
  std::vector<csRef<SoundStream>> streams;
  std::vector<csRef<SoundSource>> sources;
  float musicGain = 1.0f;
  float effectsGain = 1.0f;
  bool mute = false;  // --mute: no volume is heard
};

}  // namespace kelvox::sound
