// Window input into the input gate: keys, clicks, the pointer, pads and the
// window's own events. One per frame runner, which keeps what it must
// between frames.
#pragma once

#include "engine/api/event.h"
#include "engine/api/objreg.h"

struct iInputGate;
union SDL_Event;

namespace kelvox::app {

class WindowInput {
 public:
  explicit WindowInput(iObjectRegistry* reg);

  // Pumps window input into the gate; does nothing without a window.
  // Alt+Return toggles full screen here, and focus changes pause the clock
  // when the player asked for that.
  void Pump(iInputGate* gate);

 private:
  void OnFocus(bool lost);
  // False for a key the window keeps for itself or the game has no name for.
  bool KeyEvent(const SDL_Event& sdl, iEvent& ev);

  iObjectRegistry* reg;
  const csEventID keyDown, keyUp, mouseDown, mouseUp, mouseMove, quit;
  // Alt+Return is the window's, not the game's: its release is kept too.
  bool altReturnHeld = false;
};

}  // namespace kelvox::app
