// Events: names, the queue with its outlet, keyboard and mouse helpers.
#pragma once

#include <cstdint>

#include "engine/api/objreg.h"

using csEventID = unsigned;
constexpr csEventID CS_EVENT_INVALID = 0;

enum csKeyEventType { csKeyEventTypeUp = 0, csKeyEventTypeDown = 1 };

// Raw key codes for keys that have no printable character.
enum csKeyCode : int {
  CSKEY_ESC = 27,
  CSKEY_ENTER = 13,
  CSKEY_TAB = 9,
  CSKEY_BACKSPACE = 8,
  CSKEY_SPACE = 32,
  CSKEY_SPECIAL_FIRST = 0xE000,
  CSKEY_UP = CSKEY_SPECIAL_FIRST,
  CSKEY_DOWN,
  CSKEY_LEFT,
  CSKEY_RIGHT,
  CSKEY_F1,  // F2..F12 follow in order
};

// One event. Plain data, passed by reference and never kept.
struct iEvent {
  csEventID Name = CS_EVENT_INVALID;
  // Keyboard
  csKeyEventType keyEventType = csKeyEventTypeUp;
  int rawCode = 0;     // CSKEY_* or the lower-case character
  int cookedCode = 0;  // the same after modifiers; 27 for Escape
  // Mouse
  int mouseX = 0, mouseY = 0, mouseButton = 0;
  // Broadcasts
  intptr_t info = 0;
};

namespace csEventNameRegistry {
// The id of an event name; the same name always gives the same id. The
// empty name stands for every event.
csEventID GetID(iObjectRegistry* reg, const char* name);
const char* GetString(iObjectRegistry* reg, csEventID id);
}  // namespace csEventNameRegistry

// Well-known event names.
namespace csevents {
constexpr const char* kQuit = "crystalspace.application.quit";
constexpr const char* kKeyboardDown = "crystalspace.input.keyboard.down";
constexpr const char* kKeyboardUp = "crystalspace.input.keyboard.up";
constexpr const char* kMouseDown = "crystalspace.input.mouse.button.down";
constexpr const char* kMouseUp = "crystalspace.input.mouse.button.up";
// The pointer moved; mouseX and mouseY say where to.
constexpr const char* kMouseMove = "crystalspace.input.mouse.move";
// The player changed hands: `info` is 1 when a game pad is now in use, 0 when
// the keyboard and mouse are. Broadcast on the first input of the other kind.
constexpr const char* kInputDevice = "kelvox.input.device";
// The phases of one frame, broadcast in this order.
constexpr const char* kFramePre = "crystalspace.frame.preprocess";
constexpr const char* kFrameLogic = "crystalspace.frame.logic";
constexpr const char* kFrame3D = "crystalspace.frame.3d";
constexpr const char* kFrame2D = "crystalspace.frame.2d";
constexpr const char* kFrameFinish = "crystalspace.frame.finish";
constexpr const char* kSystemOpen = "crystalspace.application.open";
constexpr const char* kSystemClose = "crystalspace.application.close";
}  // namespace csevents

namespace csKeyEventHelper {
inline csKeyEventType GetEventType(const iEvent* ev) { return ev->keyEventType; }
inline int GetCookedCode(const iEvent* ev) { return ev->cookedCode; }
}  // namespace csKeyEventHelper

struct iEventHandler : public virtual iBase {
  SCF_INTERFACE(iEventHandler, 1, 0, 0)
  // True when the event was consumed (keyboard and mouse events only stop
  // there; broadcasts reach every listener).
  virtual bool HandleEvent(iEvent& ev) = 0;
};

struct iEventOutlet : public virtual iBase {
  SCF_INTERFACE(iEventOutlet, 1, 0, 0)
  // Posts a broadcast event; it is handled when the queue next processes.
  virtual void Broadcast(csEventID name, intptr_t info = 0) = 0;
};

struct iEventQueue : public virtual iBase {
  SCF_INTERFACE(iEventQueue, 2, 0, 0)
  // Listens to events named `name`, or to every event for the empty name.
  virtual bool RegisterListener(iEventHandler* handler, csEventID name) = 0;
  virtual void RemoveListener(iEventHandler* handler) = 0;
  virtual void Post(const iEvent& ev) = 0;
  // Delivers the posted events in order.
  virtual void Process() = 0;
  // Delivers one event to its listeners now.
  virtual void Dispatch(iEvent& ev) = 0;
  virtual iEventOutlet* GetEventOutlet() = 0;
  // True once the quit event has been processed.
  virtual bool IsQuitRequested() const = 0;
  virtual void RemoveAllListeners() = 0;
};

csPtr<iEventQueue> csCreateEventQueue(iObjectRegistry* reg);
