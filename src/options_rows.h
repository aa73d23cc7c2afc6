// What the options screen lists and what each row does with the keyboard:
// the selected row, changing a value, binding a key. No drawing here.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/api/settings.h"

class OptionsRows {
 public:
  enum class Kind {
    MusicVolume,
    EffectsVolume,
    Fullscreen,
    SmoothEdges,
    PauseOnFocusLoss,
    Key,
    Back
  };
  // What a key or click did: nothing to keep, a setting changed (to apply and
  // save), or BACK chosen.
  enum class Outcome { None, Changed, Back };

  explicit OptionsRows(std::span<const csKeyAction> actions);

  size_t Count() const { return rows.size(); }
  Kind KindOf(size_t row) const { return rows[row].kind; }
  size_t Selected() const { return selected; }
  void Select(size_t row);
  // Up (-1) or down (+1), round from the last row to the first.
  void Move(int delta);
  // Left (-1) or right (+1) on the selected row: a volume a step down or up,
  // a switch or a choice to the next.
  Outcome Adjust(int direction, csSettings& settings);
  // Return on the selected row: a switch turns, a key row waits for the key
  // to bind, BACK goes back.
  Outcome Activate(csSettings& settings);
  // While waiting: the key pressed, by name. Escape gives up; a key another
  // action has is swapped with this one's; a key the menus keep is refused.
  Outcome BindKey(const std::string& key, csSettings& settings);
  bool WaitingForKey() const { return waiting; }
  // Why the last key could not be bound; empty when it was.
  const std::string& Refusal() const { return refusal; }

  // What the screen shows: "MUSIC VOLUME", "70%".
  std::string Label(size_t row) const;
  std::string Value(size_t row, const csSettings& settings) const;
  // What the state dump calls the row: "music_volume", "key_fire", "back".
  std::string Name(size_t row) const;

 private:
  struct Row {
    Kind kind;
    size_t action = 0;  // for Kind::Key
  };
  std::span<const csKeyAction> actions;
  std::vector<Row> rows;
  size_t selected = 0;
  bool waiting = false;
  std::string refusal;
};
