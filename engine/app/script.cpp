#include "engine/app/script.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "engine/api/keys.h"

namespace {

constexpr int kMaxCoordinate = 16384;

template <class T>
bool ParseNumber(const std::string& text, T& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The words of a line, split at any white space (vertical tabs and form
// feeds too, so that a line of them counts as blank).
std::vector<std::string> SplitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// `words` holds at least one word.
bool ParseLine(const std::vector<std::string>& words, csScriptCommand& cmd, std::string& why) {
  if (!ParseNumber(words[0], cmd.frame)) {
    why = "frame number expected, found '" + words[0] + "'";
    return false;
  }
  if (words.size() < 2) {
    why = "command expected after the frame number";
    return false;
  }
  const std::string& verb = words[1];
  auto expectArgs = [&](size_t n, const char* usage) {
    if (words.size() == n + 2) return true;
    why = std::string("usage: <frame> ") + usage;
    return false;
  };

  if (verb == "key") {
    if (!expectArgs(2, "key down|up <name>")) return false;
    if (words[2] != "down" && words[2] != "up") {
      why = "key direction must be 'down' or 'up', found '" + words[2] + "'";
      return false;
    }
    cmd.kind = words[2] == "down" ? csScriptCommand::KeyDown : csScriptCommand::KeyUp;
    cmd.key = csKeyCodeFromName(words[3]);
    if (!cmd.key) {
      why = "unknown key name '" + words[3] + "'";
      return false;
    }
  } else if (verb == "click" || verb == "move") {
    if (!expectArgs(2, verb == "click" ? "click <x> <y>" : "move <x> <y>")) return false;
    if (!ParseNumber(words[2], cmd.x) || !ParseNumber(words[3], cmd.y) || cmd.x < 0 || cmd.y < 0 ||
        cmd.x > kMaxCoordinate || cmd.y > kMaxCoordinate) {
      why = verb + " needs two pixel coordinates";
      return false;
    }
    cmd.kind = verb == "click" ? csScriptCommand::Click : csScriptCommand::Move;
  } else if (verb == "screenshot" || verb == "dump") {
    if (!expectArgs(1, verb == "dump" ? "dump <path.json>" : "screenshot <path.png>")) return false;
    cmd.kind = verb == "dump" ? csScriptCommand::Dump : csScriptCommand::Screenshot;
    cmd.path = words[2];
  } else if (verb == "mark") {
    if (!expectArgs(0, "mark")) return false;
    cmd.kind = csScriptCommand::Mark;
  } else if (verb == "quit") {
    if (!expectArgs(0, "quit")) return false;
    cmd.kind = csScriptCommand::Quit;
  } else {
    why = "unknown command '" + verb + "'";
    return false;
  }
  return true;
}

}  // namespace

bool csParseScript(const std::string& text, std::vector<csScriptCommand>& out, std::string& error) {
  out.clear();
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    csScriptCommand cmd;
    cmd.line = number;
    std::string why;
    if (!ParseLine(words, cmd, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    out.push_back(cmd);
  }
  std::stable_sort(out.begin(), out.end(), [](const csScriptCommand& a, const csScriptCommand& b) {
    return a.frame < b.frame;
  });
  return true;
}
