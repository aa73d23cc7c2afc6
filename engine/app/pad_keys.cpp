/*
 * Maps pad controls to key codes and passes the sink only real changes of a key. Buttons and stick
 * halves share one numbering, the stick following the buttons, and all go through Set, which keeps
 * what is held and which key each control pressed. Axis turns a position into two such controls.
 */
#include "engine/app/pad_keys.h"

#include <algorithm>
#include <cmath>

#include "engine/api/event.h"

namespace kelvox::app {

namespace {

// The order must follow PadButton, because the index found here is cast straight to it.
constexpr const char* kButtonNames[kPadButtonCount] = {
    "south", "east", "west", "north", "start", "back", "dpup", "dpdown", "dpleft", "dpright"};

}  // namespace

bool PadButtonFromName(const std::string& name, PadButton& out) {
  for (int i = 0; i < kPadButtonCount; ++i)
    if (name == kButtonNames[i]) {
      out = static_cast<PadButton>(i);
      return true;
    }
  return false;
}

bool PadAxisFromName(const std::string& name, PadAxis& out) {
  if (name != "leftx" && name != "lefty") return false;
  out = name == "leftx" ? PadAxis::LeftX : PadAxis::LeftY;
  return true;
}

PadKeys::PadKeys() : startKey(CSKEY_ENTER) {}

int PadKeys::KeyOf(int control) const {
  switch (control) {
    case static_cast<int>(PadButton::South):
      return keys.south;  // fire
    case static_cast<int>(PadButton::East):
      return keys.east;  // jump
    case static_cast<int>(PadButton::North):
      return keys.north;  // camera
    case static_cast<int>(PadButton::Start):
      return startKey;
    case static_cast<int>(PadButton::Back):
      return keys.back;  // pause
    case static_cast<int>(PadButton::DpadUp):
    case kStickUp:
      return keys.up;
    case static_cast<int>(PadButton::DpadDown):
    case kStickDown:
      return keys.down;
    case static_cast<int>(PadButton::DpadLeft):
    case kStickLeft:
      return keys.left;
    case static_cast<int>(PadButton::DpadRight):
    case kStickRight:
      return keys.right;
    default:
      return 0;  // west does nothing
  }
}

void PadKeys::Set(int control, bool down, const KeySink& sink) {
  // Repeated reports of the same state stop here, so a stick that stays pushed does not press its
  // key again.
  if (held[control] == down) return;
  held[control] = down;
  // A release uses the key remembered at the press, not the current binding; otherwise changing
  // the start key while Start is down would leave the old key pressed.
  const int key = down ? KeyOf(control) : heldKey[control];
  heldKey[control] = down ? key : 0;
  if (!key) return;
  // With the stick and the d-pad both on up, the second press and the first release both end here.
  for (int other = 0; other < kControlCount; ++other)
    if (other != control && held[other] && heldKey[other] == key) return;  // still held
  sink(key, down);
}

void PadKeys::Button(PadButton button, bool down, const KeySink& sink) {
  Set(static_cast<int>(button), down, sink);
}

void PadKeys::StickHalf(int negative, int positive, float value, const KeySink& sink) {
  // Past the threshold one way lets go of the other way first.
  auto half = [&](int control, float along) {
    // Pushed to 0.5 a half presses, at 0.4 it stays held, and at 0.3 it lets go; coming back up to
    // 0.4 does not press it again.
    if (held[control] ? along < kReleaseBelow : along < kPressAt) {
      Set(control, false, sink);
      return;
    }
    if (along >= kPressAt) Set(control, true, sink);
  };
  if (value < 0) {
    half(positive, value);
    half(negative, -value);
  } else {
    half(negative, -value);
    half(positive, value);
  }
}

void PadKeys::Axis(PadAxis axis, float value, const KeySink& sink) {
  // A NaN is treated as centred: it would fail every comparison in StickHalf, and a held key would
  // stay down.
  value = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
  if (axis == PadAxis::LeftX)
    StickHalf(kStickLeft, kStickRight, value, sink);
  else
    StickHalf(kStickUp, kStickDown, value, sink);
}

void PadKeys::ReleaseAll(const KeySink& sink) {
  for (int control = 0; control < kControlCount; ++control) Set(control, false, sink);
}

}  // namespace kelvox::app
