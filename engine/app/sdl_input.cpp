#include <SDL.h>

#include "engine/api/event.h"
#include "engine/app/framework_state.h"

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
  if (key >= SDLK_F1 && key <= SDLK_F12) return CSKEY_F1 + (key - SDLK_F1);
  if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
    return static_cast<int>(key);
  return 0;
}

}  // namespace

void csPumpSdlEvents(iObjectRegistry* reg, iEventQueue* queue) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  static const csEventID keyDown = csEventNameRegistry::GetID(reg, csevents::kKeyboardDown);
  static const csEventID keyUp = csEventNameRegistry::GetID(reg, csevents::kKeyboardUp);
  static const csEventID mouseDown = csEventNameRegistry::GetID(reg, csevents::kMouseDown);
  static const csEventID mouseUp = csEventNameRegistry::GetID(reg, csevents::kMouseUp);
  static const csEventID quit = csEventNameRegistry::GetID(reg, csevents::kQuit);

  SDL_Event sdl;
  while (SDL_PollEvent(&sdl)) {
    iEvent ev;
    switch (sdl.type) {
      case SDL_QUIT:
        queue->GetEventOutlet()->Broadcast(quit);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (sdl.key.repeat) break;  // a held key is one press
        ev.rawCode = ev.cookedCode = RawCode(sdl.key.keysym.sym);
        if (!ev.rawCode) break;
        ev.Name = sdl.type == SDL_KEYDOWN ? keyDown : keyUp;
        ev.keyEventType = sdl.type == SDL_KEYDOWN ? csKeyEventTypeDown : csKeyEventTypeUp;
        queue->Post(ev);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (sdl.button.button != SDL_BUTTON_LEFT) break;
        // Window coordinates to canvas pixels (they differ on high-DPI screens).
        SDL_Window* window = SDL_GetWindowFromID(sdl.button.windowID);
        int ww = 1, wh = 1, dw = 1, dh = 1;
        if (window) {
          SDL_GetWindowSize(window, &ww, &wh);
          SDL_GL_GetDrawableSize(window, &dw, &dh);
        }
        ev.Name = sdl.type == SDL_MOUSEBUTTONDOWN ? mouseDown : mouseUp;
        ev.mouseX = ww > 0 ? sdl.button.x * dw / ww : sdl.button.x;
        ev.mouseY = wh > 0 ? sdl.button.y * dh / wh : sdl.button.y;
        ev.mouseButton = 1;
        queue->Post(ev);
        break;
      }
      default:
        break;
    }
  }
}
