#include "engine/sound/quiet_libraries.h"

#include <dlfcn.h>

#include <cstdlib>

namespace kelvox::sound {

namespace {

// ALSA's error handler; OpenAL Soft loads the same library for its ALSA
// back end, so the handler set here is the one it reports through.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietSoundLibraries() {
  setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
  // Loaded on purpose and never closed: the handler must outlive every
  // use, and a machine without ALSA simply has nothing to quiet.
  static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using SetHandler = int (*)(AlsaErrorHandler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(&IgnoreAlsaError);
}

}  // namespace kelvox::sound
