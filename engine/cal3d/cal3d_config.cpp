/*
 * Reads a model description of key=value lines into a csCal3DConfig, stopping at the first bad
 * line with an error that names the file and line. Blank lines and lines starting with # are
 * skipped. Scale and skeleton may appear once, the other keys repeatedly, and a skeleton and at
 * least one mesh are required at the end.
 */
#include "engine/cal3d/cal3d_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The carriage return is here so that files with CRLF line ends read the same.
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

// The whole value must be a finite number above zero: "2" passes, while "2x", "0" and "inf" fail.
bool ParseScale(std::string_view value, float& scale) {
  const char* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, scale);
  return ec == std::errc() && ptr == end && std::isfinite(scale) && scale > 0;
}

}  // namespace

// "anims/hero.walk.caf" gives "hero.walk", as only the last extension goes. ".caf" stays whole
// because its dot comes first, and a path ending in a slash gives an empty name.
std::string csCal3DAnimationName(std::string_view file) {
  size_t slash = file.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? base : base.substr(0, dot));
}

bool csParseCal3DConfig(std::string_view text, const std::string& fileName, csCal3DConfig& out,
                        std::string& error) {
  out = csCal3DConfig();
  bool scaleSeen = false;
  int lineNo = 0;
  size_t pos = 0;
  // The last line needs no newline: its end is taken as text.size(), which puts pos one past that
  // and ends the loop.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = Trim(text.substr(pos, eol - pos));
    pos = eol + 1;
    ++lineNo;
    if (line.empty() || line.front() == '#') continue;
    auto fail = [&](const std::string& what) {
      error = fileName + ":" + std::to_string(lineNo) + ": " + what;
      return false;
    };
    if (line.find('\0') != std::string_view::npos) return fail("a zero byte in the line");
    // Splitting at the first equals sign lets a value contain more of them.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected key=value");
    std::string key(Trim(line.substr(0, eq)));
    std::string_view value = Trim(line.substr(eq + 1));
    if (value.empty()) return fail("empty value for '" + key + "'");
    if (key == "scale") {
      if (scaleSeen) return fail("second scale");
      if (!ParseScale(value, out.scale)) return fail("bad scale '" + std::string(value) + "'");
      scaleSeen = true;
    } else if (key == "skeleton") {
      if (!out.skeleton.empty()) return fail("second skeleton");
      out.skeleton = value;
    } else if (key == "mesh") {
      out.meshes.emplace_back(value);
    } else if (key == "material") {
      out.materials.emplace_back(value);
    } else if (key == "animation") {
      std::string name = csCal3DAnimationName(value);
      if (name.empty()) return fail("animation '" + std::string(value) + "' has no name");
      // Names drop the folder, so "a/walk.caf" and "b/walk.caf" collide and the second is refused.
      if (std::any_of(out.animations.begin(), out.animations.end(),
                      [&name](const csCal3DConfig::Animation& a) { return a.name == name; }))
        return fail("second animation named '" + name + "'");
      out.animations.push_back({name, std::string(value)});
    } else {
      return fail("unknown key '" + key + "'");
    }
  }
  if (out.skeleton.empty()) {
    error = fileName + ": no skeleton";
    return false;
  }
  if (out.meshes.empty()) {
    error = fileName + ": no mesh";
    return false;
  }
  return true;
}
