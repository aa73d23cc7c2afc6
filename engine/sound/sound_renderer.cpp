/*
 * Plays streams through sources and short effects through voices, all on one output device.
 * Initialize starts the opening, and Out finishes it on first use, building the effect bank and
 * the voices on top of the device. A stream has to come from CreateStream before CreateSource
 * accepts it, and both lists hold references until the matching remove call or the destructor.
 * When there is an event queue, its logic-phase event reaches HandleEvent, which passes the
 * elapsed ticks through Update to the sources and the voices. The two gains are kept here, so that
 * whatever is made later starts at the current volume.
 */
#include "engine/sound/sound_renderer.h"

#include <algorithm>

#include "engine/api/options.h"
#include "engine/api/reporter.h"
#include "engine/sound/quiet_libraries.h"
#include "engine/sound/sound_data.h"

namespace kelvox::sound {

namespace {
constexpr const char* kMessageId = "crystalspace.sndsys.renderer.software";
constexpr const char* kDumpKey = "sounds";
constexpr const char* kEffectsDumpKey = "effects";
constexpr const char* kVolumesDumpKey = "volumes";

}  // namespace

SoundRenderer::SoundRenderer(std::unique_ptr<AlDevice> device) {
  output.device = std::move(device);
}

SoundRenderer::~SoundRenderer() {
  if (queue) queue->RemoveListener(this);
  if (dumps) dumps->RemoveDumper(this);
  // Callers may still hold references to sources, so clearing the list need not destroy them.
  // Detaching first makes each one drop its voice while the device still exists.
  DetachAll();
  sources.clear();
  streams.clear();
  // Voices point at sounds in the effect bank, and both were made on the device, so they go in the
  // reverse order of their making.
  output.voices.reset();
  output.effects.reset();
  output.device.reset();
  // An output still opening closes when `opening` goes, which waits for it.
}

bool SoundRenderer::Initialize(iObjectRegistry* reg) {
  registry = reg;
  const csFrameworkOptions options = csGetFrameworkOptions(reg);
  // A help request opens nothing, the sound output included.
  if (!output.device && !options.help) {
    kelvox::sound::QuietSoundLibraries();
    // The explicit async policy matters: the default one may put the work off until get() is
    // called, and nothing would then open in the background.
    opening = std::async(std::launch::async, &AlDevice::OpenDefault);
  }
  // Set even when nothing is being opened, as with a device passed in or a help request, because
  // Out still has to build the effects and voices.
  outputPending = true;
  // The framework checked the volumes before anything opened.
  mute = options.mute;
  musicGain = mute ? 0.0f : options.musicVolume;
  effectsGain = mute ? 0.0f : options.sfxVolume;

  csRef<iEventQueue> q(csQueryRegistry<iEventQueue>(reg));
  if (q) {
    frameLogic = csEventNameRegistry::GetID(reg, csevents::kFrameLogic);
    q->RegisterListener(this, frameLogic);
    queue = q;
  }
  csRef<iStateDumpRegistry> d(csQueryRegistry<iStateDumpRegistry>(reg));
  if (d) {
    d->AddDumper(this);
    dumps = d;
  }
  csRef<iVirtualClock> c(csQueryRegistry<iVirtualClock>(reg));
  clock = c;
  return true;
}

csPtr<iSndSysStream> SoundRenderer::CreateStream(iSndSysData* data, int mode3d) {
  // Data from another implementation of the interface gives null here, which SoundStream::Create
  // refuses.
  auto* ours = dynamic_cast<SoundData*>(data);
  csRef<SoundStream> stream(SoundStream::Create(ours, mode3d));
  if (!stream) return csPtr<iSndSysStream>(nullptr);
  streams.push_back(stream);
  // The local reference is released on return, so this extra count is the one handed to the
  // caller; the list holds its own.
  stream->IncRef();
  return csPtr<iSndSysStream>(static_cast<SoundStream*>(stream));
}

csPtr<iSndSysSource> SoundRenderer::CreateSource(iSndSysStream* stream) {
  auto known = std::find_if(streams.begin(), streams.end(),
                            [stream](const csRef<SoundStream>& s) { return s == stream; });
  if (known == streams.end()) return csPtr<iSndSysSource>(nullptr);
  // Waits for the output if it is still opening. A null device gives a silent source; null comes
  // back when the stream already has a source or the device cannot make a voice.
  csRef<SoundSource> source(SoundSource::Create(*known, Out().device.get()));
  if (!source) {
    csReport(registry, CS_REPORTER_SEVERITY_WARNING, kMessageId, "cannot make a source for '%s'",
             (*known)->GetDescription());
    return csPtr<iSndSysSource>(nullptr);
  }
  // A new source starts with a master gain of 1, so the current music gain has to be handed to it.
  source->SetMasterGain(musicGain);
  sources.push_back(source);
  source->IncRef();
  return csPtr<iSndSysSource>(static_cast<SoundSource*>(source));
}

bool SoundRenderer::RemoveSource(iSndSysSource* source) {
  auto at = std::find_if(sources.begin(), sources.end(),
                         [source](const csRef<SoundSource>& s) { return s == source; });
  if (at == sources.end()) return false;
  (*at)->Detach();
  sources.erase(at);
  return true;
}

bool SoundRenderer::RemoveStream(iSndSysStream* stream) {
  auto at = std::find_if(streams.begin(), streams.end(),
                         [stream](const csRef<SoundStream>& s) { return s == stream; });
  if (at == streams.end()) return false;
  // A source cannot go on without its stream.
  std::erase_if(sources, [stream](const csRef<SoundSource>& s) {
    if (s->Stream() != stream) return false;
    // Detached before it is erased, since a caller's reference could keep the source alive and
    // still playing.
    s->Detach();
    return true;
  });
  streams.erase(at);
  return true;
}

// Volumes are held to 0 to 1, so 1.5 becomes 1. While muted, both gains stay 0 and the requested
// values are not remembered.
void SoundRenderer::SetVolumes(float music, float effects) {
  musicGain = mute ? 0.0f : std::clamp(music, 0.0f, 1.0f);
  effectsGain = mute ? 0.0f : std::clamp(effects, 0.0f, 1.0f);
  for (const csRef<SoundSource>& source : sources) source->SetMasterGain(musicGain);
  // Looks at the output directly instead of through Out, so a volume change does not wait for the
  // device; Out applies the effects gain when it makes the voices.
  if (output.voices) output.voices->SetMasterGain(effectsGain);
}

SoundRenderer::Output& SoundRenderer::Out() const {
  if (!outputPending) return output;
  // The work below happens once: a future can give up its result a single time, and later calls
  // return the finished output.
  outputPending = false;
  if (opening.valid()) output.device = opening.get();
  if (!output.device)
    csReport(registry, CS_REPORTER_SEVERITY_NOTIFY, kMessageId,
             "no sound output device; sounds play silently");
  // Built even on a null device, so effects can be registered and started without an output.
  output.effects = std::make_unique<EffectBank>(output.device.get());
  output.voices = std::make_unique<EffectVoices>(output.device.get());
  output.voices->SetMasterGain(effectsGain);
  return output;
}

bool SoundRenderer::Register(const char* name, iSndSysData* data) {
  auto* ours = dynamic_cast<SoundData*>(data);
  Output& out = Out();
  if (!out.effects || !name || !ours) return false;
  // The sound's buffer cannot change under voices playing it.
  out.voices->StopSound(out.effects->Find(name));
  return out.effects->Add(name, *ours);
}

bool SoundRenderer::IsRegistered(const char* name) const {
  const Output& out = Out();
  return out.effects && name && out.effects->Find(name);
}

bool SoundRenderer::Play(const char* name, const csVector3& position, float volume) {
  return StartEffect(name, position, false, volume);
}

bool SoundRenderer::PlayAtListener(const char* name, float volume) {
  return StartEffect(name, csVector3(), true, volume);
}

// Shared by Play and PlayAtListener. False before Initialize and for a null or unregistered name;
// otherwise the voices decide.
bool SoundRenderer::StartEffect(const char* name, const csVector3& position, bool atListener,
                                float volume) {
  Output& out = Out();
  if (!out.effects || !name) return false;
  const EffectSound* sound = out.effects->Find(name);
  if (!sound) return false;
  return out.voices->Start(*sound, position, atListener, volume);
}

void SoundRenderer::SetListener(const csVector3& position, const csVector3& forward,
                                const csVector3& up) {
  if (EffectVoices* voices = Out().voices.get()) voices->SetListener(position, forward, up);
}

size_t SoundRenderer::GetPlayingCount() const {
  const EffectVoices* voices = Out().voices.get();
  return voices ? voices->Playing().size() : 0;
}

// Appends to arrays already under its keys and replaces any other value there. Gains are rounded
// to hundredths, so 0.456 is written as 0.46. Before Initialize there are no voices, and the
// effects section is left out.
void SoundRenderer::DumpState(nlohmann::json& root) {
  nlohmann::json& list = root[kDumpKey];
  if (!list.is_array()) list = nlohmann::json::array();
  for (const csRef<SoundSource>& source : sources) {
    SoundStream* stream = source->Stream();
    list.push_back({{"name", stream->GetDescription()},
                    {"volume", source->GetVolume()},
                    {"loop", stream->GetLoopState() == CS_SNDSYS_STREAM_LOOP},
                    {"playing", !stream->IsPaused()}});
  }
  // The volumes heard now: the settings', the command line's or the options screen's.
  root[kVolumesDumpKey] = {{"music", std::round(musicGain * 100.0) / 100.0},
                           {"effects", std::round(effectsGain * 100.0) / 100.0}};
  const EffectVoices* voices = Out().voices.get();
  if (!voices) return;
  nlohmann::json& playing = root[kEffectsDumpKey];
  if (!playing.is_array()) playing = nlohmann::json::array();
  for (const EffectVoices::Voice& voice : voices->Playing())
    playing.push_back({{"name", voice.sound->name},
                       {"position", {voice.position.x, voice.position.y, voice.position.z}},
                       {"heard", voices->HeardGainOf(voice)}});
}

bool SoundRenderer::HandleEvent(iEvent& ev) {
  // Without a clock, zero ticks pass: sources with a voice are still fed, but silent ones stand
  // still.
  if (ev.Name == frameLogic) Update(clock ? clock->GetElapsedTicks() : 0);
  return false;
}

void SoundRenderer::Update(csTicks elapsedMs) {
  for (const csRef<SoundSource>& source : sources) source->Update(elapsedMs);
  if (EffectVoices* voices = Out().voices.get()) voices->Update(elapsedMs);
}

// Covers the sources now in the list: a removed one takes its count with it, and a silent one adds
// 0.
int SoundRenderer::UnderrunCount() const {
  int total = 0;
  for (const csRef<SoundSource>& source : sources) total += source->UnderrunCount();
  return total;
}

void SoundRenderer::DetachAll() {
  for (const csRef<SoundSource>& source : sources) source->Detach();
}

}  // namespace kelvox::sound
