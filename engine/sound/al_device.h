// An OpenAL output device with its context.
#pragma once

#include <AL/alc.h>

#include <memory>

namespace kelvox::sound {

class AlDevice {
 public:
  // The system's default output; null when the machine has none.
  static std::unique_ptr<AlDevice> OpenDefault();
  // An output that mixes only when asked (RenderFrames), in stereo floats
  // at `frequency`: benchmarks step it with the virtual clock instead of
  // waiting for real time. Null when OpenAL cannot make one.
  static std::unique_ptr<AlDevice> OpenLoopback(int frequency);

  ~AlDevice();
  AlDevice(const AlDevice&) = delete;
  AlDevice& operator=(const AlDevice&) = delete;

  // Every OpenAL call on this device's objects comes after this; several
  // devices may live side by side.
  void MakeCurrent() const;
  // Whether a stereo source can go to the speakers as it is, unpanned.
  bool HasDirectChannels() const { return directChannels; }
  // Mixes `frames` stereo frames into `out` (a loopback device only).
  void RenderFrames(float* out, int frames);

 private:
  AlDevice(ALCdevice* device, bool loopback);
  bool CreateContext(const ALCint* attributes);

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool directChannels = false;
};

}  // namespace kelvox::sound
