/*
 * Holds one table of the bindable actions, with each action's default key and the command it
 * sends, and answers questions about it. An action is known by its position: the same index picks
 * the row of kKeys, the KeyIndex name and the entry in the settings' list of keys. The functions
 * read the settings afresh on each call, so a newly bound key shows up the next time they are
 * asked.
 */
#include "src/key_actions.h"

#include <array>
#include <cctype>
#include <iterator>

#include "engine/api/keys.h"

namespace {

struct GameKey {
  csKeyAction action;
  const char* command;  // what pccommandinput sends the character; null: none
};

constexpr GameKey kKeys[] = {
    {{"forward", "up", "WALK FORWARD"}, "forward"},
    {{"backward", "down", "WALK BACK"}, "backward"},
    {{"turn_left", "left", "TURN LEFT"}, "rotateleft"},
    {{"turn_right", "right", "TURN RIGHT"}, "rotateright"},
    {{"fire", "s", "FIRE"}, "shot"},
    {{"jump", "d", "JUMP"}, "jump"},
    {{"camera", "a", "CAMERA"}, "cammode"},
    {{"pause", "p", "PAUSE"}, nullptr},
};
// Must follow the order of kKeys; a row added or moved there without the same change here would
// give actions each other's keys.
enum KeyIndex { kForward, kBackward, kTurnLeft, kTurnRight, kFire, kJump, kCamera, kPauseIndex };

// Built at compile time with static storage, so the span GameKeyActions() returns never dangles.
constexpr auto kActions = [] {
  std::array<csKeyAction, std::size(kKeys)> actions{};
  for (size_t i = 0; i < std::size(kKeys); ++i) actions[i] = kKeys[i].action;
  return actions;
}();

}  // namespace

std::span<const csKeyAction> GameKeyActions() { return kActions; }

const char* GameKeyCommand(size_t index) {
  return index < std::size(kKeys) ? kKeys[index].command : nullptr;
}

// The pointer may lead into the settings' own string, so use it before that key is bound anew.
const char* PauseKeyName() {
  const csSettings& settings = csGetSettings();
  return kPauseIndex < settings.keys.size() ? settings.keys[kPauseIndex].c_str()
                                            : kKeys[kPauseIndex].action.defaultKey;
}

csPadKeys BoundPadKeys() {
  const csSettings& settings = csGetSettings();
  csPadKeys pad;
  // The indexes below are valid only with one key per action; otherwise the pad keeps its default
  // controls.
  if (settings.keys.size() != std::size(kKeys)) return pad;
  auto code = [&settings](KeyIndex index) { return csKeyCodeFromName(settings.keys[index]); };
  pad.up = code(kForward);
  pad.down = code(kBackward);
  pad.left = code(kTurnLeft);
  pad.right = code(kTurnRight);
  pad.south = code(kFire);
  pad.east = code(kJump);
  pad.north = code(kCamera);
  pad.back = code(kPauseIndex);
  return pad;
}

std::string KeysHelpLine() {
  const csSettings& settings = csGetSettings();
  auto key = [&settings](KeyIndex index) {
    std::string name =
        index < settings.keys.size() ? settings.keys[index] : kKeys[index].action.defaultKey;
    // Key names are stored in lower case; "up" becomes "Up", the form the comparison with the
    // arrow keys below expects.
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(name[0]));
    return name;
  };
  std::string walk;
  if (key(kForward) == "Up" && key(kBackward) == "Down" && key(kTurnLeft) == "Left" &&
      key(kTurnRight) == "Right")
    walk = "Arrows";
  else
    walk = key(kForward) + "/" + key(kBackward) + "/" + key(kTurnLeft) + "/" + key(kTurnRight);
  return walk + ": walk, turn   " + key(kFire) + ": fire   " + key(kJump) + ": jump   " +
         key(kCamera) + ": camera   Esc: menu";
}
