/*
 * Reads and writes settings as lines of "name = value". csParseSettings changes only what good
 * lines name, so the caller passes in a csSettings that already holds the defaults, and every bad
 * line becomes a note in problems while parsing goes on. ParseLine looks a name up in the kValues
 * table and then among the key actions, whose order is also the order of the keys list and of
 * boundOn. SettleKeysBoundTwice runs after the last line, when all bindings are known.
 * csFormatSettings writes the same names back.
 */
#include "engine/api/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/api/event.h"
#include "engine/api/keys.h"
#include "engine/app/words.h"

namespace {

using kelvox::app::ParseNumber;

constexpr int kMaxWindowSide = 16384;  // as --mode allows
constexpr const char* kKeyPrefix = "key_";
constexpr const char* kHeader =
    "# KELVOX settings, written by the game (its options screen changes them).\n"
    "# One setting a line; a line the game cannot read is reported and ignored.\n";
// The keys the menus and the framework keep: Escape leaves, Return starts a
// game and ends a pause, function keys toggle full screen and frame times.
constexpr const char* kKeptKeys[] = {"escape", "return"};

std::string_view Trim(std::string_view text) {
  // The '\r' lets files with Windows line ends read the same as others.
  const char* space = " \t\r\f\v";
  size_t first = text.find_first_not_of(space);
  // A blank line has no first character; substr with npos would throw.
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

bool IsText(std::string_view line) {
  return std::none_of(line.begin(), line.end(), [](char c) {
    // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
    // characters without this cast.
    unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7f;
  });
}

std::string FormatVolume(float volume) {
  // Two decimals are all a volume needs, and read back the same.
  float rounded = std::round(volume * 100.0f) / 100.0f;
  char text[32];
  // Gives the shortest text that reads back as the same float, with a point in every locale: 0.456
  // is rounded to 0.46 and written as "0.46".
  auto end = std::to_chars(text, text + sizeof(text), rounded).ptr;
  return std::string(text, end);
}

bool ParseVolume(const std::string& text, float& out) {
  float value = 0;
  // NaN fails both comparisons and is refused through the negation. The caller's value is touched
  // only after the check.
  if (!ParseNumber(text, value) || !(value >= 0.0f && value <= 1.0f)) return false;
  out = value;
  return true;
}

bool ParseSwitch(const std::string& text, bool& out) {
  // The comma operator stores the setting and then returns true for "understood", so "no" also
  // returns true while storing false.
  if (text == "yes" || text == "on" || text == "true" || text == "1") return out = true, true;
  if (text == "no" || text == "off" || text == "false" || text == "0") return out = false, true;
  return false;
}

bool ParseEdges(const std::string& text, csEdgeSmoothing& out) {
  if (text == "auto") return out = csEdgeSmoothing::Auto, true;
  if (text == "on") return out = csEdgeSmoothing::On, true;
  if (text == "off") return out = csEdgeSmoothing::Off, true;
  return false;
}

const char* EdgesName(csEdgeSmoothing edges) {
  switch (edges) {
    case csEdgeSmoothing::On:
      return "on";
    case csEdgeSmoothing::Off:
      return "off";
    case csEdgeSmoothing::Auto:
      break;
  }
  // Auto comes here, as would a value outside the enum, so the result is never null.
  return "auto";
}

bool ParseWindow(const std::string& text, int& width, int& height) {
  size_t x = text.find('x');
  int w = 0, h = 0;
  // "1280x720" splits into 1280 and 720; without an 'x' nothing is parsed. The results go to
  // locals first, so a good width with a bad height changes neither.
  if (x == std::string::npos || !ParseNumber(text.substr(0, x), w) ||
      !ParseNumber(text.substr(x + 1), h))
    return false;
  if (w < 1 || h < 1 || w > kMaxWindowSide || h > kMaxWindowSide) return false;
  width = w;
  height = h;
  return true;
}

// One settings line other than a key's: what it expects when its value is bad.
struct ValueRow {
  const char* name;
  const char* expected;
  // Must leave out as it was when it returns false, since the note then says the setting keeps its
  // default.
  bool (*apply)(const std::string& value, csSettings& out);
};

// These names must stay the same as those csFormatSettings writes, or a saved file would be
// reported as unknown settings when read back.
constexpr ValueRow kValues[] = {
    {"music_volume", "a number from 0 to 1",
     [](const std::string& v, csSettings& s) { return ParseVolume(v, s.musicVolume); }},
    {"effects_volume", "a number from 0 to 1",
     [](const std::string& v, csSettings& s) { return ParseVolume(v, s.sfxVolume); }},
    {"full_screen", "yes or no",
     [](const std::string& v, csSettings& s) { return ParseSwitch(v, s.fullscreen); }},
    {"smooth_edges", "auto, on or off",
     [](const std::string& v, csSettings& s) { return ParseEdges(v, s.smoothEdges); }},
    {"pause_on_focus_loss", "yes or no",
     [](const std::string& v, csSettings& s) { return ParseSwitch(v, s.pauseOnFocusLoss); }},
    {"window", "WIDTHxHEIGHT, for example 1280x720",
     [](const std::string& v, csSettings& s) { return ParseWindow(v, s.width, s.height); }},
};

std::string LineNote(int line, const std::string& text) {
  return "line " + std::to_string(line) + ": " + text;
}

// Reads what one line sets; the line where each action was bound is kept in
// `boundOn` for the check of keys bound twice.
void ParseLine(int line, std::string_view raw, std::span<const csKeyAction> actions,
               csSettings& out, std::vector<int>& boundOn, std::vector<std::string>& problems) {
  std::string_view text = Trim(raw);
  if (text.empty() || text[0] == '#' || text[0] == ';') return;
  if (!IsText(text)) return problems.push_back(LineNote(line, "not text; ignored"));
  // Only the first '=' divides the line; any later one belongs to the value.
  size_t eq = text.find('=');
  if (eq == std::string_view::npos)
    return problems.push_back(LineNote(line, "expected 'name = value'; ignored"));
  const std::string name(Trim(text.substr(0, eq)));
  const std::string value(Trim(text.substr(eq + 1)));
  for (const ValueRow& row : kValues) {
    if (name != row.name) continue;
    if (!row.apply(value, out))
      problems.push_back(LineNote(line, "bad " + name + " '" + value + "': expected " +
                                            row.expected + "; it keeps its default"));
    // A setting may appear more than once, and the last good line wins.
    return;
  }
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
  // name with the prefix but no such action falls through to the note below.
  if (name.rfind(kKeyPrefix, 0) == 0) {
    const std::string action = name.substr(std::char_traits<char>::length(kKeyPrefix));
    for (size_t i = 0; i < actions.size(); ++i) {
      if (action != actions[i].name) continue;
      if (!csIsBindableKey(value))
        return problems.push_back(LineNote(
            line, "'" + value + "' is not a key that " + name + " can take; it keeps its default"));
      out.keys[i] = value;
      // Lines are counted from 1, which leaves 0 to mean that the action still has the key it came
      // with.
      boundOn[i] = line;
      return;
    }
  }
  problems.push_back(LineNote(line, "unknown setting '" + name + "'; ignored"));
}

// Two actions on one key: the one bound later in the file goes back to its
// default, until no key is left with two actions.
void SettleKeysBoundTwice(std::span<const csKeyAction> actions, csSettings& out,
                          std::vector<int>& boundOn, std::vector<std::string>& problems) {
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t a = 0; a < actions.size() && !changed; ++a)
      for (size_t b = a + 1; b < actions.size() && !changed; ++b) {
        // Defaults never share a key; the check keeps a slip there from looping.
        if (out.keys[a] != out.keys[b] || (boundOn[a] == 0 && boundOn[b] == 0)) continue;
        size_t later = boundOn[a] > boundOn[b] ? a : b;
        size_t other = later == a ? b : a;
        problems.push_back(LineNote(
            boundOn[later], "key '" + out.keys[later] + "' is bound to " + actions[other].name +
                                " already; " + actions[later].name + " keeps its default"));
        out.keys[later] = actions[later].defaultKey;
        boundOn[later] = 0;
        changed = true;
      }
  }
}

}  // namespace

csSettings csDefaultSettings(std::span<const csKeyAction> actions) {
  csSettings settings;
  // The keys follow the order of actions, and the other functions rely on that index.
  for (const csKeyAction& action : actions) settings.keys.push_back(action.defaultKey);
  return settings;
}

bool csIsBindableKey(const std::string& key) {
  const int code = csKeyCodeFromName(key);
  // Refuses unknown names and the twelve function keys, taken as consecutive codes from CSKEY_F1.
  if (code == 0 || (code >= CSKEY_F1 && code < CSKEY_F1 + 12)) return false;
  return std::none_of(std::begin(kKeptKeys), std::end(kKeptKeys),
                      [&key](const char* kept) { return key == kept; });
}

void csParseSettings(const std::string& text, std::span<const csKeyAction> actions, csSettings& out,
                     std::vector<std::string>& problems) {
  // ParseLine and the clash check index keys by action, so a list of another length is replaced by
  // the defaults as a whole.
  if (out.keys.size() != actions.size()) out.keys = csDefaultSettings(actions).keys;
  std::vector<int> boundOn(actions.size(), 0);
  int line = 0;
  for (size_t start = 0; start < text.size();) {
    // A last line without a newline makes find return npos, which min turns into the end of the
    // text. The next start then lies past the end and stops the loop.
    size_t end = std::min(text.find('\n', start), text.size());
    ParseLine(++line, std::string_view(text).substr(start, end - start), actions, out, boundOn,
              problems);
    start = end + 1;
  }
  // Checking only now lets two actions swap keys, which would look like a clash halfway through
  // the file.
  SettleKeysBoundTwice(actions, out, boundOn, problems);
}

std::string csFormatSettings(const csSettings& s, std::span<const csKeyAction> actions) {
  std::string text = kHeader;
  auto line = [&text](const std::string& name, const std::string& value) {
    text += name + " = " + value + "\n";
  };
  line("music_volume", FormatVolume(s.musicVolume));
  line("effects_volume", FormatVolume(s.sfxVolume));
  line("full_screen", s.fullscreen ? "yes" : "no");
  line("smooth_edges", EdgesName(s.smoothEdges));
  line("pause_on_focus_loss", s.pauseOnFocusLoss ? "yes" : "no");
  line("window", std::to_string(s.width) + "x" + std::to_string(s.height));
  // Stopping at the shorter list keeps a settings object with too few keys from being read past
  // its end.
  for (size_t i = 0; i < actions.size() && i < s.keys.size(); ++i)
    line(kKeyPrefix + std::string(actions[i].name), s.keys[i]);
  return text;
}
