/*
 * Drains SDL's event queue on each Pump and turns what the game uses into posts on the input gate.
 * Pump deals with quit, focus and mouse events, asks KeyEvent about keys, and passes the rest to
 * HandlePad. Mouse motion is held back and merged until a left-button event or the end of the
 * queue. The Alt+Return state outlives a Pump, since press and release may arrive in different
 * ones. The GL context lookup serves the full-screen switch made by that key pair.
 */
#include <SDL.h>

#include "engine/api/clock.h"
#include "engine/api/event.h"
#include "engine/api/graphics.h"
#include "engine/api/options.h"
#include "engine/app/framework_run.h"
#include "engine/app/input_gate.h"
#include "engine/app/window_input.h"
#include "engine/render/gl_context.h"

namespace {

// The raw key code of an SDL key, or 0 for keys the game has no name for.
int RawCode(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP:
      return CSKEY_UP;
    case SDLK_DOWN:
      return CSKEY_DOWN;
    case SDLK_LEFT:
      return CSKEY_LEFT;
    case SDLK_RIGHT:
      return CSKEY_RIGHT;
    case SDLK_ESCAPE:
      return CSKEY_ESC;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return CSKEY_ENTER;
    case SDLK_SPACE:
      return CSKEY_SPACE;
    case SDLK_TAB:
      return CSKEY_TAB;
    case SDLK_BACKSPACE:
      return CSKEY_BACKSPACE;
    default:
      break;
  }
  // SDL numbers F1 to F12 in a row, and the game's codes are taken to do the same: F3 becomes
  // CSKEY_F1 + 2.
  if (key >= SDLK_F1 && key <= SDLK_F12) return CSKEY_F1 + (key - SDLK_F1);
  // For letters and digits SDL's key code is the ASCII character itself, so it is passed on as it
  // is: the A key gives 97, with or without Shift.
  if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
    return static_cast<int>(key);
  return 0;
}

// Window coordinates to canvas pixels (they differ on high-DPI screens).
void ToCanvas(Uint32 windowID, int x, int y, int& outX, int& outY) {
  SDL_Window* window = SDL_GetWindowFromID(windowID);
  // Starting at 1 leaves the coordinates unchanged when the window is no longer found.
  int ww = 1, wh = 1, dw = 1, dh = 1;
  if (window) {
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
  }
  // In a window 800 wide with a drawable 1600 wide, x = 100 becomes 200. The product comes before
  // the division, so the fraction is lost only at the end. The test keeps a zero size from
  // dividing.
  outX = ww > 0 ? x * dw / ww : x;
  outY = wh > 0 ? y * dh / wh : y;
}

// SDL's pad buttons by place; those the game has no use for are absent.
bool PadButtonOf(Uint8 button, kelvox::app::PadButton& out) {
  using kelvox::app::PadButton;
  // On false, out is not written, so the caller must check the result before using it.
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      out = PadButton::South;
      return true;
    case SDL_CONTROLLER_BUTTON_B:
      out = PadButton::East;
      return true;
    case SDL_CONTROLLER_BUTTON_X:
      out = PadButton::West;
      return true;
    case SDL_CONTROLLER_BUTTON_Y:
      out = PadButton::North;
      return true;
    case SDL_CONTROLLER_BUTTON_START:
      out = PadButton::Start;
      return true;
    case SDL_CONTROLLER_BUTTON_BACK:
      out = PadButton::Back;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      out = PadButton::DpadUp;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      out = PadButton::DpadDown;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      out = PadButton::DpadLeft;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      out = PadButton::DpadRight;
      return true;
    default:
      return false;
  }
}

// SDL announces the pads present at start as plugged in, so hot-plugging
// and start-up are one path; SDL keeps the open pads (SDL_Quit closes them).
void HandlePad(const SDL_Event& sdl, iInputGate* gate) {
  switch (sdl.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // SDL sends events only for pads that have been opened. Here "which" is a device index, but
      // in the removal event it is an instance id, so the two cases must look the pad up
      // differently.
      SDL_GameControllerOpen(sdl.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // A pad that was never opened gives null here, and the gate is then not told of a loss.
      if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(sdl.cdevice.which)) {
        SDL_GameControllerClose(pad);
        gate->PadGone();
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      kelvox::app::PadButton button;
      if (PadButtonOf(sdl.cbutton.button, button))
        gate->PadButton(button, sdl.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      // Only the left stick is passed on; the right stick and the triggers are dropped. Dividing
      // by 32767 turns a full push right into 1.0 and a raw 16384 into about 0.5.
      if (sdl.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
          sdl.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        gate->PadAxis(sdl.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? kelvox::app::PadAxis::LeftX
                                                                  : kelvox::app::PadAxis::LeftY,
                      sdl.caxis.value / 32767.0f);
      break;
    default:
      break;
  }
}

}  // namespace

// Gives null if there is no 3D driver, if it has no 2D driver, or if that one has no GL context to
// offer, so callers test the result.
csRef<iGLContext> csFrameworkGLContext(iObjectRegistry* reg) {
  csRef<iGraphics3D> g3d(csQueryRegistry<iGraphics3D>(reg));
  if (!g3d || !g3d->GetDriver2D()) return nullptr;
  return csRef<iGLContext>(scfQueryInterface<iGLContext>(g3d->GetDriver2D()));
}

namespace kelvox::app {

WindowInput::WindowInput(iObjectRegistry* r)
    : reg(r),
      keyDown(csEventNameRegistry::GetID(r, csevents::kKeyboardDown)),
      keyUp(csEventNameRegistry::GetID(r, csevents::kKeyboardUp)),
      mouseDown(csEventNameRegistry::GetID(r, csevents::kMouseDown)),
      mouseUp(csEventNameRegistry::GetID(r, csevents::kMouseUp)),
      mouseMove(csEventNameRegistry::GetID(r, csevents::kMouseMove)),
      quit(csEventNameRegistry::GetID(r, csevents::kQuit)) {}

void WindowInput::OnFocus(bool lost) {
  // Read each time: the options screen may have changed it.
  if (!csGetFrameworkOptions(reg).pauseOnFocusLoss) return;
  // Losing focus pauses the clock and gaining it resumes it. Without a clock nothing happens.
  if (csRef<iVirtualClock> clock = csQueryRegistry<iVirtualClock>(reg)) clock->SetPaused(lost);
}

// Returns true when ev is filled and should be posted, false when the key is swallowed. Alt+Return
// is sorted out before the repeat check and the key lookup, so the game does not see it as a
// Return.
bool WindowInput::KeyEvent(const SDL_Event& sdl, iEvent& ev) {
  if (sdl.key.keysym.sym == SDLK_RETURN || sdl.key.keysym.sym == SDLK_KP_ENTER) {
    if (sdl.type == SDL_KEYDOWN && (sdl.key.keysym.mod & KMOD_ALT)) {
      // Holding the keys makes SDL send repeats, and each would switch the screen mode again.
      if (!sdl.key.repeat)
        if (csRef<iGLContext> gl = csFrameworkGLContext(reg)) gl->ToggleFullscreen();
      // The release must be swallowed too, even if Alt was let go first; otherwise the game would
      // get a Return release without its press.
      altReturnHeld = true;
      return false;
    }
    if (sdl.type == SDL_KEYUP && altReturnHeld) {
      altReturnHeld = false;
      return false;
    }
  }
  if (sdl.key.repeat) return false;  // a held key is one press
  ev.rawCode = ev.cookedCode = RawCode(sdl.key.keysym.sym);
  // Keys without a game code post nothing at all.
  if (!ev.rawCode) return false;
  ev.Name = sdl.type == SDL_KEYDOWN ? keyDown : keyUp;
  ev.keyEventType = sdl.type == SDL_KEYDOWN ? csKeyEventTypeDown : csKeyEventTypeUp;
  return true;
}

void WindowInput::Pump(iInputGate* gate) {
  // With no SDL video there is no queue to read, as in a run without a window.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // Pads are looked for once there is a window to play in (and again after
  // a test shut SDL down); a machine without the subsystem plays on the
  // keyboard.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

  SDL_Event sdl;
  bool moved = false;
  iEvent lastMove;
  while (SDL_PollEvent(&sdl)) {
    iEvent ev;
    switch (sdl.type) {
      case SDL_QUIT:
        ev.Name = quit;
        // The loop goes on after a quit, so events queued behind it are still posted.
        gate->Post(ev);
        break;
      case SDL_WINDOWEVENT:
        if (sdl.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          OnFocus(sdl.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
        break;
      case SDL_MOUSEMOTION:
        // Only where the pointer ended up matters to anyone.
        moved = true;
        // Each motion overwrites the one before: moves to 10,10 then 20,20 then 30,30 post a
        // single move to 30,30.
        lastMove.Name = mouseMove;
        ToCanvas(sdl.motion.windowID, sdl.motion.x, sdl.motion.y, lastMove.mouseX, lastMove.mouseY);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (KeyEvent(sdl, ev)) gate->Post(ev);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Other buttons are ignored and leave a pending move pending.
        if (sdl.button.button != SDL_BUTTON_LEFT) break;
        if (moved) {  // the pointer's way there comes first
          gate->Post(lastMove);
          // Cleared so that the same move is not posted again after the loop.
          moved = false;
        }
        ev.Name = sdl.type == SDL_MOUSEBUTTONDOWN ? mouseDown : mouseUp;
        ToCanvas(sdl.button.windowID, sdl.button.x, sdl.button.y, ev.mouseX, ev.mouseY);
        ev.mouseButton = 1;
        gate->Post(ev);
        break;
      }
      default:
        HandlePad(sdl, gate);
        break;
    }
  }
  // Sends motion that no left-button event followed.
  if (moved) gate->Post(lastMove);
}

}  // namespace kelvox::app
