/*
 * Brings virtual paths to one absolute form, so that mount points and file paths can be compared
 * as plain text: single slashes, no "." or "..", no trailing slash except for the root itself.
 * Both normalising functions split their input into components and join the kept ones again. They
 * differ on "..": reading refuses it, joining resolves it.
 */
#include "engine/vfs/vfs_path.h"

#include <vector>

#include "engine/api/vfs.h"

namespace kelvox::vfs {

namespace {

constexpr char kSeparator = '/';
constexpr std::string_view kCurrent = ".";
constexpr std::string_view kParent = "..";
constexpr std::string_view kBadCharacters = "\\:";

// Calls `visit` for each non-empty component of `path`; stops and returns
// false as soon as `visit` does.
template <class Visit>
bool ForEachComponent(std::string_view path, Visit&& visit) {
  size_t start = 0;
  // An end at the last character leaves start past the size and ends the loop; "a//b/" visits only
  // "a" and "b".
  while (start <= path.size()) {
    size_t end = path.find(kSeparator, start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && !visit(part)) return false;
    start = end + 1;
  }
  return true;
}

std::string JoinComponents(const std::vector<std::string_view>& parts) {
  if (parts.empty()) return std::string(1, kSeparator);
  std::string out;
  for (std::string_view part : parts) {
    out += kSeparator;
    out += part;
  }
  return out;
}

}  // namespace

ReadPathProblem NormaliseReadPath(std::string_view path, std::string& out) {
  if (path.empty()) return ReadPathProblem::kEmpty;
  if (path.find_first_of(kBadCharacters) != std::string_view::npos)
    return ReadPathProblem::kBadCharacter;
  std::vector<std::string_view> parts;
  bool climbs = !ForEachComponent(path, [&](std::string_view part) {
    // Refused even where it would stay inside, as in "/this/a/../b".
    if (part == kParent) return false;
    if (part != kCurrent) parts.push_back(part);
    return true;
  });
  if (climbs) return ReadPathProblem::kParentStep;
  out = JoinComponents(parts);
  return ReadPathProblem::kNone;
}

std::string TranslateRealPath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    // "$/" becomes "/" and "$." becomes ".", so "data$/x" gives "data/x"; any other "$" is kept.
    if (path[i] == '$' && i + 1 < path.size() && (path[i + 1] == '/' || path[i + 1] == '.')) {
      out += path[++i];
      continue;
    }
    out += path[i];
  }
  return out;
}

bool IsWithin(std::string_view path, std::string_view dir) {
  if (dir == "/") return true;
  if (path.substr(0, dir.size()) != dir) return false;
  // The match must end at a component boundary: "/this" holds "/this/a" but not "/thisother".
  return path.size() == dir.size() || path[dir.size()] == kSeparator;
}

}  // namespace kelvox::vfs

bool csVfsJoinPath(const std::string& dir, const std::string& relative, std::string& out) {
  using namespace kelvox::vfs;
  std::vector<std::string_view> parts;
  auto append = [&parts](std::string_view path) {
    return ForEachComponent(path, [&parts](std::string_view part) {
      if (part == kParent) {
        if (parts.empty()) return false;  // above the root
        parts.pop_back();
      } else if (part != kCurrent) {
        parts.push_back(part);
      }
      return true;
    });
  };
  // An absolute path replaces dir entirely; otherwise "/a/b" joined with "../c" gives "/a/c".
  bool absolute = !relative.empty() && relative.front() == kSeparator;
  if (!absolute && !append(dir)) return false;
  if (!append(relative)) return false;
  // The parts are views into the arguments; out is written only on success, from a finished new
  // string.
  out = JoinComponents(parts);
  return true;
}
