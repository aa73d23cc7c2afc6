#include "engine/sound/al_device.h"

#include <AL/al.h>
#include <AL/alext.h>

namespace kelvox::sound {

namespace {

constexpr const char* kLoopbackExtension = "ALC_SOFT_loopback";
constexpr const char* kDirectChannelsExtension = "AL_SOFT_direct_channels";
// No effect slots (reverb and the like) are ever made, so voices need no
// sends to them; OpenAL Soft sizes every one of its 256 voices for the
// sends a context allows, most of a megabyte at its default of two.
constexpr ALCint kAuxiliarySends = 0;

// The loopback functions are an extension: looked up, not linked.
struct LoopbackFunctions {
  LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
};

const LoopbackFunctions& Loopback() {
  static const LoopbackFunctions functions = [] {
    LoopbackFunctions f;
    if (!alcIsExtensionPresent(nullptr, kLoopbackExtension)) return f;
    f.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    f.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return f;
  }();
  return functions;
}

}  // namespace

std::unique_ptr<AlDevice> AlDevice::OpenDefault() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  std::unique_ptr<AlDevice> out(new AlDevice(device, false));
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, kAuxiliarySends, 0};
  if (!out->CreateContext(attributes)) return nullptr;
  return out;
}

std::unique_ptr<AlDevice> AlDevice::OpenLoopback(int frequency) {
  const LoopbackFunctions& f = Loopback();
  if (!f.open || !f.render) return nullptr;
  ALCdevice* device = f.open(nullptr);
  if (!device) return nullptr;
  std::unique_ptr<AlDevice> out(new AlDevice(device, true));
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,           ALC_FREQUENCY,   frequency,
                               ALC_MAX_AUXILIARY_SENDS,  kAuxiliarySends, 0};
  if (!out->CreateContext(attributes)) return nullptr;
  return out;
}

AlDevice::AlDevice(ALCdevice* device, bool loopback) : device(device), loopback(loopback) {}

bool AlDevice::CreateContext(const ALCint* attributes) {
  context = alcCreateContext(device, attributes);
  if (!context) return false;
  MakeCurrent();
  directChannels = alIsExtensionPresent(kDirectChannelsExtension) == AL_TRUE;
  return true;
}

AlDevice::~AlDevice() {
  if (context) {
    if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
  }
  if (device) alcCloseDevice(device);
}

void AlDevice::MakeCurrent() const {
  if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
}

void AlDevice::RenderFrames(float* out, int frames) {
  if (!loopback || frames <= 0) return;
  Loopback().render(device, out, frames);
}

}  // namespace kelvox::sound
