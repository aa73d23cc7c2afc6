/*
 * Turns script text into a list of timed commands ordered by frame. csParseScript cuts the text
 * into lines, drops comments and blank lines, and gives the words of each remaining line to
 * ParseLine, which checks them and fills one command. The first bad line ends the parse, and the
 * commands read before it stay in the output unsorted, so the list is meant for use only after a
 * true return.
 */
#include "engine/app/script.h"

#include <algorithm>
#include <sstream>

#include "engine/api/keys.h"
#include "engine/app/pad_keys.h"
#include "engine/app/words.h"

namespace {

using kelvox::app::ParseNumber;
using kelvox::app::SplitWords;

constexpr int kMaxCoordinate = 16384;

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
    // The frame and the verb are the two extra words: "5 click 10 20" has four words and fits n =
    // 2. Surplus words are refused as well as missing ones.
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
    // Code 0 stands for a name that is not known, so no key command leaves here with key 0.
    if (!cmd.key) {
      why = "unknown key name '" + words[3] + "'";
      return false;
    }
  } else if (verb == "click" || verb == "move") {
    if (!expectArgs(2, verb == "click" ? "click <x> <y>" : "move <x> <y>")) return false;
    // Both ends count as valid: 0 and 16384 pass, -1 and 16385 do not.
    if (!ParseNumber(words[2], cmd.x) || !ParseNumber(words[3], cmd.y) || cmd.x < 0 || cmd.y < 0 ||
        cmd.x > kMaxCoordinate || cmd.y > kMaxCoordinate) {
      why = verb + " needs two pixel coordinates";
      return false;
    }
    cmd.kind = verb == "click" ? csScriptCommand::Click : csScriptCommand::Move;
  } else if (verb == "pad") {
    if (!expectArgs(2, "pad down|up <button>")) return false;
    if (words[2] != "down" && words[2] != "up") {
      why = "pad direction must be 'down' or 'up', found '" + words[2] + "'";
      return false;
    }
    kelvox::app::PadButton button;
    if (!kelvox::app::PadButtonFromName(words[3], button)) {
      why = "unknown pad button '" + words[3] + "'";
      return false;
    }
    cmd.kind = words[2] == "down" ? csScriptCommand::PadDown : csScriptCommand::PadUp;
    cmd.pad = static_cast<int>(button);
  } else if (verb == "axis") {
    if (!expectArgs(2, "axis leftx|lefty <value>")) return false;
    kelvox::app::PadAxis axis;
    if (!kelvox::app::PadAxisFromName(words[2], axis)) {
      why = "unknown axis '" + words[2] + "'";
      return false;
    }
    // The range is tested as a negated "inside" so that NaN, which fails every comparison, is
    // refused too.
    if (!ParseNumber(words[3], cmd.value) || !(cmd.value >= -1.0f && cmd.value <= 1.0f)) {
      why = "an axis value from -1 to 1 expected, found '" + words[3] + "'";
      return false;
    }
    cmd.kind = csScriptCommand::Axis;
    cmd.pad = static_cast<int>(axis);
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
  // Blank and comment lines are counted too, so the number matches what a text editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    // The cut is made anywhere in the line, so a path cannot hold a '#': "5 dump a#b.json" is read
    // as "5 dump a".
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
  // The runner walks the list forward and stops at the first command of a later frame, so it
  // relies on this order. Stability keeps a key's down before its up when both are on one frame.
  std::stable_sort(out.begin(), out.end(), [](const csScriptCommand& a, const csScriptCommand& b) {
    return a.frame < b.frame;
  });
  return true;
}
