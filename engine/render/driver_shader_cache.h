// The GL driver's own shader cache, turned off for the game's process when
// the file system it writes to is nearly full. With a cold cache on a full
// file system Mesa's cache brought the game down with SIGBUS inside
// glCompileShader. It is not turned off always: without it Mesa offers no program
// binaries, so the game's own program cache (program_binary.h) stays empty
// too and every start compiles every shader again (on a software renderer
// about seven times the start-up's processor time). A player who sets
// either of Mesa's variables keeps what they chose.
#pragma once

#include <cstdint>
#include <string>

namespace kelvox::render {

// Mesa's switch, and the name older Mesa releases read.
inline constexpr const char* kShaderCacheSwitch = "MESA_SHADER_CACHE_DISABLE";
inline constexpr const char* kOlderShaderCacheSwitch = "MESA_GLSL_CACHE_DISABLE";
// Less room than this where the cache goes, and it is turned off: far more
// than a cold cache writes at a start, far less than any disk in use has.
inline constexpr uint64_t kLeastFreeBytes = uint64_t{64} << 20;

// The free bytes of the file system Mesa's cache would be written to
// (MESA_SHADER_CACHE_DIR, else $XDG_CACHE_HOME, else ~/.cache, or the
// nearest folder above it that exists); UINT64_MAX when that is not known.
uint64_t DriverShaderCacheRoom();

// Sets both switches to "true" when `room` is below kLeastFreeBytes, unless
// either is set already. Call on the main thread before the GL context is
// created (Mesa reads them then).
void TurnOffDriverShaderCacheWhenCramped(uint64_t room);

}  // namespace kelvox::render
