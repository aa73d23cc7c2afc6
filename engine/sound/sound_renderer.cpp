#include "engine/sound/sound_renderer.h"

#include <algorithm>

#include "engine/api/reporter.h"
#include "engine/sound/sound_data.h"

namespace kelvox::sound {

namespace {
constexpr const char* kMessageId = "crystalspace.sndsys.renderer.software";
constexpr const char* kDumpKey = "sounds";
}  // namespace

SoundRenderer::SoundRenderer(std::unique_ptr<AlDevice> output) : device(std::move(output)) {}

SoundRenderer::~SoundRenderer() {
  if (queue) queue->RemoveListener(this);
  if (dumps) dumps->RemoveDumper(this);
  DetachAll();
  sources.clear();
  streams.clear();
  device.reset();
}

bool SoundRenderer::Initialize(iObjectRegistry* reg) {
  registry = reg;
  if (!device) device = AlDevice::OpenDefault();
  if (!device)
    csReport(reg, CS_REPORTER_SEVERITY_NOTIFY, kMessageId,
             "no sound output device; sounds play silently");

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
  auto* ours = dynamic_cast<SoundData*>(data);
  csRef<SoundStream> stream(SoundStream::Create(ours, mode3d));
  if (!stream) return csPtr<iSndSysStream>(nullptr);
  streams.push_back(stream);
  stream->IncRef();
  return csPtr<iSndSysStream>(static_cast<SoundStream*>(stream));
}

csPtr<iSndSysSource> SoundRenderer::CreateSource(iSndSysStream* stream) {
  auto known = std::find_if(streams.begin(), streams.end(),
                            [stream](const csRef<SoundStream>& s) { return s == stream; });
  if (known == streams.end()) return csPtr<iSndSysSource>(nullptr);
  csRef<SoundSource> source(SoundSource::Create(*known, device.get()));
  if (!source) {
    csReport(registry, CS_REPORTER_SEVERITY_WARNING, kMessageId, "cannot make a source for '%s'",
             (*known)->GetDescription());
    return csPtr<iSndSysSource>(nullptr);
  }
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
    s->Detach();
    return true;
  });
  streams.erase(at);
  return true;
}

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
}

bool SoundRenderer::HandleEvent(iEvent& ev) {
  if (ev.Name == frameLogic) Update(clock ? clock->GetElapsedTicks() : 0);
  return false;
}

void SoundRenderer::Update(csTicks elapsedMs) {
  for (const csRef<SoundSource>& source : sources) source->Update(elapsedMs);
}

int SoundRenderer::UnderrunCount() const {
  int total = 0;
  for (const csRef<SoundSource>& source : sources) total += source->UnderrunCount();
  return total;
}

void SoundRenderer::DetachAll() {
  for (const csRef<SoundSource>& source : sources) source->Detach();
}

}  // namespace kelvox::sound
