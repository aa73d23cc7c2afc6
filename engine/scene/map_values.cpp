/*
 * Turns the text of map attributes into numbers, vectors, colours, flags and file paths.
 * ParseVector and the plain form of ParseColor share ParseNumbers, which splits the text and hands
 * each piece to ParseFloat. Bad input gives false with a message in `error`, and the public value
 * parsers then leave `out` untouched. ResolveFile checks a name piece by piece before
 * csVfsJoinPath has the last word.
 */
#include "engine/api/map_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/api/vfs.h"

namespace csMapValues {
namespace {

constexpr float kMaxColorByte = 255.0f;

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; }

// Splits on spaces and commas; empty pieces are dropped.
std::vector<std::string> Split(const char* text) {
  std::vector<std::string> parts;
  std::string piece;
  for (const char* p = text; *p; ++p) {
    if (IsSeparator(*p)) {
      if (!piece.empty()) parts.push_back(std::move(piece));
      // A moved-from string has no specified content, so it is emptied before the next piece.
      piece.clear();
    } else {
      piece += *p;
    }
  }
  if (!piece.empty()) parts.push_back(std::move(piece));
  return parts;
}

// On failure part of `out` may already be written, so callers parse into a local array first.
bool ParseNumbers(const char* text, float* out, int count, std::string& error) {
  if (!text) {
    error = "missing value";
    return false;
  }
  std::vector<std::string> parts = Split(text);
  if (static_cast<int>(parts.size()) != count) {
    error = "'" + std::string(text) + "' should be " + std::to_string(count) + " numbers";
    return false;
  }
  for (int i = 0; i < count; ++i)
    if (!ParseFloat(parts[i].c_str(), out[i], error)) return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseFloat(const char* text, float& out, std::string& error) {
  if (!text || !*text) {
    error = "missing number";
    return false;
  }
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an old ERANGE would spoil a good
  // number.
  errno = 0;
  double v = std::strtod(text, &end);
  while (end && IsSeparator(*end)) ++end;
  if (end == text || (end && *end) || errno == ERANGE || !std::isfinite(v) ||
      std::fabs(v) > 3.0e38) {
    error = "'" + std::string(text) + "' is not a number";
    return false;
  }
  // Cannot overflow: the limit of 3.0e38 above lies below the largest float, about 3.4e38.
  out = static_cast<float>(v);
  return true;
}

bool ParseVector(const char* text, csVector3& out, std::string& error) {
  float v[3];
  if (!ParseNumbers(text, v, 3, error)) return false;
  out = csVector3(v[0], v[1], v[2]);
  return true;
}

bool ParseColor(const char* text, csColor& out, std::string& error) {
  if (text && text[0] == '#') {
    // Checked first because the loop below reads up to text[6].
    if (std::strlen(text) != 7) {
      error = "'" + std::string(text) + "' is not a #rrggbb colour";
      return false;
    }
    float c[3];
    for (int i = 0; i < 3; ++i) {
      int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
      if (hi < 0 || lo < 0) {
        error = "'" + std::string(text) + "' is not a #rrggbb colour";
        return false;
      }
      // For #ff8000 the first pair is 15 * 16 + 15 = 255, giving 1; the second is 128, giving
      // about 0.502; the third gives 0.
      c[i] = static_cast<float>(hi * 16 + lo) / kMaxColorByte;
    }
    out = csColor(c[0], c[1], c[2]);
    return true;
  }
  float c[3];
  if (!ParseNumbers(text, c, 3, error)) return false;
  // There is no upper limit here: plain numbers above 1 pass, while the # form ends at 1.
  for (float v : c)
    if (v < 0) {
      error = "'" + std::string(text) + "' has a negative colour component";
      return false;
    }
  out = csColor(c[0], c[1], c[2]);
  return true;
}

bool ParseBool(const char* text, bool& out, std::string& error) {
  static const char* const kTrue[] = {"yes", "true", "1", "on"};
  static const char* const kFalse[] = {"no", "false", "0", "off"};
  if (text) {
    // The comma operator assigns `out` and then returns true. The match is exact, so 'Yes' is
    // refused.
    for (const char* t : kTrue)
      if (std::strcmp(text, t) == 0) return out = true, true;
    for (const char* f : kFalse)
      if (std::strcmp(text, f) == 0) return out = false, true;
  }
  error = "'" + std::string(text ? text : "") + "' is not yes or no";
  return false;
}

bool ResolveFile(const std::string& dir, const char* name, std::string& out, std::string& error) {
  if (!name || !*name) {
    error = "empty file name";
    return false;
  }
  std::string given(name);
  if (given[0] == '/' || given[0] == '\\') {
    error = "file '" + given + "' must be relative to the map's directory";
    return false;
  }
  std::stringstream parts(given);
  std::string part;
  while (std::getline(parts, part, '/')) {
    // Whole components are compared: 'a/../b' is refused though it would stay inside, while 'a..b'
    // passes.
    if (part == ".." || part.find('\\') != std::string::npos) {
      error = "file '" + given + "' may not step out of its directory";
      return false;
    }
  }
  if (!csVfsJoinPath(dir, given, out)) {
    error = "file '" + given + "' lies outside the data set";
    return false;
  }
  return true;
}

}  // namespace csMapValues
