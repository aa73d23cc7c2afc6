/*
 * Measures the free room where Mesa's shader cache would go, and sets Mesa's off switches in the
 * environment when it is too small. Room that cannot be measured counts as the largest number, so
 * the cache then stays on.
 */
#include "engine/render/driver_shader_cache.h"

#include <sys/statvfs.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

namespace kelvox::render {

namespace {

constexpr uint64_t kRoomUnknown = std::numeric_limits<uint64_t>::max();

std::string DriverShaderCacheDir() {
  if (const char* dir = std::getenv("MESA_SHADER_CACHE_DIR"); dir && *dir) return dir;
  // A relative path is passed over, as the XDG standard asks, and HOME is tried instead.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return cache;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache";
  return {};
}

}  // namespace

uint64_t DriverShaderCacheRoom() {
  std::filesystem::path dir = DriverShaderCacheDir();
  if (dir.empty()) return kRoomUnknown;
  // A cold cache's folder may not exist yet: its file system is that of the
  // nearest folder above it.
  std::error_code ec;
  while (!std::filesystem::exists(dir, ec) && dir.has_parent_path() && dir != dir.parent_path())
    dir = dir.parent_path();
  struct statvfs fs;
  if (statvfs(dir.c_str(), &fs) != 0) return kRoomUnknown;
  // Blocks open to an unprivileged process, times their size: 16384 blocks of 4096 bytes are 64
  // MiB, just enough to keep the cache.
  return uint64_t{fs.f_bavail} * fs.f_frsize;
}

void TurnOffDriverShaderCacheWhenCramped(uint64_t room) {
  if (std::getenv(kShaderCacheSwitch) || std::getenv(kOlderShaderCacheSwitch)) return;
  if (room >= kLeastFreeBytes) return;
  setenv(kShaderCacheSwitch, "true", /*overwrite=*/0);
  setenv(kOlderShaderCacheSwitch, "true", /*overwrite=*/0);
}

}  // namespace kelvox::render
