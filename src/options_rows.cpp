/*
 * Keeps the list of option rows, which one is selected and whether a key row is waiting for its
 * new key. Adjust, Activate and BindKey change the caller's settings in memory and report the
 * outcome; applying and saving are left to the caller. Binding takes two calls: Activate on a key
 * row starts the wait, and BindKey ends it with the next key. Label, Value and Name turn a row
 * into text without changing anything.
 */
#include "src/options_rows.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr float kVolumeStep = 0.1f;

// Rounds to a whole step before moving, so an odd value from the settings file lands on the grid:
// 0.73 is 7 steps, up gives 0.8 and down 0.6. The clamp holds the ends, so up from 1.0 stays 1.0.
float Stepped(float volume, int direction) {
  float steps = std::round(volume / kVolumeStep) + static_cast<float>(direction);
  return std::clamp(steps * kVolumeStep, 0.0f, 1.0f);
}

csEdgeSmoothing NextEdges(csEdgeSmoothing edges, int direction) {
  constexpr csEdgeSmoothing kOrder[] = {csEdgeSmoothing::Auto, csEdgeSmoothing::On,
                                        csEdgeSmoothing::Off};
  int at = static_cast<int>(std::find(std::begin(kOrder), std::end(kOrder), edges) - kOrder);
  // Going back is adding 2 modulo 3, which avoids a negative index: from On (1), left gives (1 +
  // 2) % 3 = 0, Auto.
  return kOrder[(at + (direction < 0 ? 2 : 1)) % 3];
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Percent(float volume) {
  // Rounded, not cut off, so that a product a hair under a whole number does not show one percent
  // less.
  return std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + "%";
}

// What the screen shows of each kind of row, and what the dump calls it, in
// the order of OptionsRows::Kind (a key row takes its action's).
struct RowText {
  const char* label;
  const char* name;
};
constexpr RowText kRowText[] = {
    {"MUSIC VOLUME", "music_volume"},
    {"EFFECTS VOLUME", "effects_volume"},
    {"FULL SCREEN", "full_screen"},
    {"SMOOTH EDGES", "smooth_edges"},
    {"PAUSE WHEN NOT FOCUSED", "pause_on_focus_loss"},
    {"", ""},
    {"BACK", "back"},
};

}  // namespace

// Only a span is kept, so the array of actions must outlive this object. BACK is added whatever
// the actions are, so the list is never empty and the selected row is always valid.
OptionsRows::OptionsRows(std::span<const csKeyAction> a) : actions(a) {
  for (Kind kind : {Kind::MusicVolume, Kind::EffectsVolume, Kind::Fullscreen, Kind::SmoothEdges,
                    Kind::PauseOnFocusLoss})
    rows.push_back({kind});
  for (size_t i = 0; i < actions.size(); ++i) rows.push_back({Kind::Key, i});
  rows.push_back({Kind::Back});
}

// A pending wait for a key ends here even if the row is out of range.
void OptionsRows::Select(size_t row) {
  if (row < rows.size()) selected = row;
  waiting = false;
}

void OptionsRows::Move(int delta) {
  const int count = static_cast<int>(rows.size());
  // Adding count after the first remainder makes a negative one positive: with 14 rows, up from
  // row 0 gives (-1 + 14) % 14 = 13, the last row.
  Select(static_cast<size_t>(((static_cast<int>(selected) + delta) % count + count) % count));
}

OptionsRows::Outcome OptionsRows::Adjust(int direction, csSettings& s) {
  switch (rows[selected].kind) {
    case Kind::MusicVolume:
      s.musicVolume = Stepped(s.musicVolume, direction);
      return Outcome::Changed;
    case Kind::EffectsVolume:
      s.sfxVolume = Stepped(s.sfxVolume, direction);
      return Outcome::Changed;
    case Kind::Fullscreen:
    case Kind::PauseOnFocusLoss:
      // A switch has two states, so the direction does not matter. Activate in turn sends volumes
      // and edges here; the two sets of kinds must stay apart or the calls would never end.
      return Activate(s);
    case Kind::SmoothEdges:
      s.smoothEdges = NextEdges(s.smoothEdges, direction);
      return Outcome::Changed;
    case Kind::Key:
    case Kind::Back:
      break;
  }
  return Outcome::None;
}

OptionsRows::Outcome OptionsRows::Activate(csSettings& s) {
  // Clears the old refusal before a new wait begins, which is why a successful BindKey leaves none
  // behind.
  refusal.clear();
  switch (rows[selected].kind) {
    case Kind::Fullscreen:
      s.fullscreen = !s.fullscreen;
      return Outcome::Changed;
    case Kind::PauseOnFocusLoss:
      s.pauseOnFocusLoss = !s.pauseOnFocusLoss;
      return Outcome::Changed;
    case Kind::MusicVolume:
    case Kind::EffectsVolume:
    case Kind::SmoothEdges:
      return Adjust(1, s);
    case Kind::Key:
      waiting = true;
      return Outcome::None;
    case Kind::Back:
      return Outcome::Back;
  }
  return Outcome::None;
}

OptionsRows::Outcome OptionsRows::BindKey(const std::string& key, csSettings& s) {
  if (!waiting || rows[selected].kind != Kind::Key) return Outcome::None;
  // The wait ends whatever the key is; after a refusal the row has to be activated again.
  waiting = false;
  if (key == "escape") return Outcome::None;
  if (!csIsBindableKey(key)) {
    refusal = (key.empty() ? std::string("THAT KEY") : Upper(key)) + " CANNOT BE BOUND";
    return Outcome::None;
  }
  const size_t action = rows[selected].action;
  // The key's old action takes this one's key: no key ever does two things.
  auto other = std::find(s.keys.begin(), s.keys.end(), key);
  // The old key must be read before the next line overwrites it. With FIRE on "s" and JUMP on "d",
  // binding "d" to FIRE first gives JUMP "s", then FIRE "d". Pressing the key the action already
  // has changes nothing but still reports Changed.
  if (other != s.keys.end()) *other = s.keys[action];
  s.keys[action] = key;
  return Outcome::Changed;
}

std::string OptionsRows::Label(size_t row) const {
  if (rows[row].kind == Kind::Key) return actions[rows[row].action].label;
  return kRowText[static_cast<size_t>(rows[row].kind)].label;
}

std::string OptionsRows::Value(size_t row, const csSettings& s) const {
  switch (rows[row].kind) {
    case Kind::MusicVolume:
      return Percent(s.musicVolume);
    case Kind::EffectsVolume:
      return Percent(s.sfxVolume);
    case Kind::Fullscreen:
      return s.fullscreen ? "ON" : "OFF";
    case Kind::PauseOnFocusLoss:
      return s.pauseOnFocusLoss ? "ON" : "OFF";
    case Kind::SmoothEdges:
      return s.smoothEdges == csEdgeSmoothing::On    ? "ON"
             : s.smoothEdges == csEdgeSmoothing::Off ? "OFF"
                                                     : "AUTO";
    case Kind::Key:
      if (waiting && row == selected) return "PRESS A KEY";
      // Needs one entry in the settings' keys for each action.
      return Upper(s.keys[rows[row].action]);
    case Kind::Back:
      break;
  }
  return "";
}

std::string OptionsRows::Name(size_t row) const {
  if (rows[row].kind == Kind::Key) return std::string("key_") + actions[rows[row].action].name;
  return kRowText[static_cast<size_t>(rows[row].kind)].name;
}
