/*
 * Builds the path of a user's config or data file from the matching XDG variable, or else from
 * HOME, without creating folders or checking that the file exists.
 */
#include "engine/api/user_files.h"

#include <cstdlib>

namespace {

// An unset, empty or relative value does not count.
const char* AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : nullptr;
}

}  // namespace

std::string csUserFilePath(csUserFolder folder, const std::string& name) {
  const bool config = folder == csUserFolder::Config;
  std::string base;
  if (const char* xdg = AbsoluteEnv(config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME")) {
    base = xdg;
  } else if (const char* home = AbsoluteEnv("HOME")) {
    base = std::string(home) + (config ? "/.config" : "/.local/share");
  } else {
    // The empty path tells the caller that no base folder is known.
    return {};
  }
  return base + "/kelvox/" + name;
}
