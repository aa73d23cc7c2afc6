// A game pad read as the keyboard the game already binds: the left stick and
// the d-pad are the arrows, the face buttons fire, jump and change the
// camera, and start is whatever key the application asks for (Return in a
// menu, Escape in a level). Buttons are named by place, not by letter,
// because pads print different letters on the same places.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/api/appframework.h"

namespace kelvox::app {

enum class PadButton {
  South,
  East,
  West,
  North,
  Start,
  Back,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight
};
enum class PadAxis { LeftX, LeftY };
constexpr int kPadButtonCount = 10;

// "south", "east", "west", "north", "start", "back", "dpup", "dpdown",
// "dpleft", "dpright"; false for any other name.
bool PadButtonFromName(const std::string& name, PadButton& out);
// "leftx", "lefty"; false for any other name.
bool PadAxisFromName(const std::string& name, PadAxis& out);

// Turns pad buttons and stick positions into key presses and releases.
// Two controls on one key (the stick and the d-pad both on "up") press it
// once and release it when the last lets go.
class PadKeys {
 public:
  // Receives (raw key code, down) for every key change.
  using KeySink = std::function<void(int rawCode, bool down)>;

  PadKeys();
  void SetStartKey(int rawCode) { startKey = rawCode; }
  void SetKeys(const csPadKeys& k) { keys = k; }

  void Button(PadButton button, bool down, const KeySink& sink);
  // `value` from -1 (left, up) to 1 (right, down).
  void Axis(PadAxis axis, float value, const KeySink& sink);
  // Lets go of everything the pad holds (it was unplugged).
  void ReleaseAll(const KeySink& sink);

 private:
  // The stick is a pair of keys per axis, with hysteresis so that a stick
  // resting near the threshold does not chatter.
  static constexpr float kPressAt = 0.5f;
  static constexpr float kReleaseBelow = 0.35f;
  enum StickControl { kStickLeft = kPadButtonCount, kStickRight, kStickUp, kStickDown };
  static constexpr int kControlCount = kStickDown + 1;

  int KeyOf(int control) const;
  void Set(int control, bool down, const KeySink& sink);
  void StickHalf(int negative, int positive, float value, const KeySink& sink);

  int startKey;
  csPadKeys keys;
  std::array<bool, kControlCount> held{};
  // The key each held control pressed (the start key may change while held).
  std::array<int, kControlCount> heldKey{};
};

}  // namespace kelvox::app
