/*
 * Parses key=value model configs line by line and derives animation names from file names. Reading
 * stops at the first malformed line with a message giving path and line number; whether the
 * required entries exist can only be judged after the last line. Values are stored as written,
 * leaving path resolution to the caller.
 */
#include "model_config.h"

#include <cstdlib>
#include <fstream>

namespace model {

namespace {
// Stripping "\r" lets files with Windows line endings parse the same way.
std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}
}  // namespace

// Fills config in place, so pass a fresh one: a skeleton already set would be reported as a
// second. After a false return it may be partly filled.
bool readModelConfig(const std::string& path, ModelConfig& config, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot open";
    return false;
  }
  std::string raw;
  int lineNo = 0;
  bool scaleSeen = false;
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = trim(raw);
    // A # starts a comment only at the beginning of a line; later in a line it belongs to the
    // value.
    if (line.empty() || line[0] == '#') continue;
    // Splitting at the first = lets values contain further ones.
    const size_t eq = line.find('=');
    const std::string where = path + ":" + std::to_string(lineNo) + ": ";
    if (eq == std::string::npos) {
      error = where + "expected key=value";
      return false;
    }
    const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (value.empty()) {
      error = where + "empty value for '" + key + "'";
      return false;
    }
    if (key == "scale") {
      char* end = nullptr;
      config.scale = std::strtof(value.c_str(), &end);
      // The whole value must be a number, so "1.5x" fails. The negated comparison rejects NaN
      // along with zero and negatives.
      if (*end != '\0' || !(config.scale > 0) || scaleSeen) {
        error = where + "bad or repeated scale '" + value + "'";
        return false;
      }
      scaleSeen = true;
    } else if (key == "skeleton") {
      if (!config.skeleton.empty()) {
        error = where + "second skeleton";
        return false;
      }
      config.skeleton = value;
    } else if (key == "mesh") {
      config.meshes.push_back(value);
    } else if (key == "material") {
      config.materials.push_back(value);
    } else if (key == "animation") {
      config.animations.push_back(value);
    } else {
      error = where + "unknown key '" + key + "'";
      return false;
    }
  }
  if (config.skeleton.empty() || config.meshes.empty()) {
    error = path + ": needs a skeleton and at least one mesh";
    return false;
  }
  return true;
}

// Only the last extension goes: "dir/a.b.caf" gives "a.b".
std::string animationName(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

}  // namespace model
