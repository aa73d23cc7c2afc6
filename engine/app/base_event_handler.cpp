/*
 * Connects an application's virtual handlers to the event queue. RegisterQueue hands the queue a
 * small counted Listener, which passes each event on to Dispatch; Dispatch compares its name with
 * the ids that Initialize looked up and calls the matching handler. Initialize therefore has to
 * run before events arrive.
 */
#include "engine/api/appframework.h"

class csBaseEventHandler::Listener : public scfImplementation<Listener, iEventHandler> {
 public:
  explicit Listener(csBaseEventHandler* owner) : owner(owner) {}
  bool HandleEvent(iEvent& ev) override { return owner ? owner->Dispatch(ev) : false; }
  csBaseEventHandler* owner;
};

csBaseEventHandler::csBaseEventHandler() = default;

csBaseEventHandler::~csBaseEventHandler() {
  if (!listener) return;
  // Cut first: if someone still holds a reference to the listener, its HandleEvent finds no owner
  // and returns false instead of calling a destroyed object.
  listener->owner = nullptr;
  if (registry) {
    if (csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(registry)) q->RemoveListener(listener);
  }
  listener->DecRef();
}

void csBaseEventHandler::Initialize(iObjectRegistry* reg) {
  registry = reg;
  keyDown = csEventNameRegistry::GetID(reg, csevents::kKeyboardDown);
  keyUp = csEventNameRegistry::GetID(reg, csevents::kKeyboardUp);
  mouseDown = csEventNameRegistry::GetID(reg, csevents::kMouseDown);
  framePre = csEventNameRegistry::GetID(reg, csevents::kFramePre);
  frameFinish = csEventNameRegistry::GetID(reg, csevents::kFrameFinish);
}

bool csBaseEventHandler::RegisterQueue(iObjectRegistry* reg, csEventID name) {
  csRef<iEventQueue> q(csQueryRegistry<iEventQueue>(reg));
  if (!q) return false;
  // One listener serves all the names registered; the reference from new is given back in the
  // destructor.
  if (!listener) listener = new Listener(this);
  return q->RegisterListener(listener, name);
}

bool csBaseEventHandler::Dispatch(iEvent& ev) {
  if (ev.Name == keyDown || ev.Name == keyUp) return OnKeyboard(ev);
  if (ev.Name == mouseDown) return OnMouseDown(ev);
  if (ev.Name == framePre) {
    PreProcessFrame();
    return false;
  }
  if (ev.Name == frameFinish) {
    FinishFrame();
    return false;
  }
  return OnUnhandledEvent(ev);
}

// The defaults decline the event.
bool csBaseEventHandler::OnKeyboard(iEvent&) { return false; }
bool csBaseEventHandler::OnMouseDown(iEvent&) { return false; }
bool csBaseEventHandler::OnUnhandledEvent(iEvent&) { return false; }
void csBaseEventHandler::PreProcessFrame() {}
void csBaseEventHandler::FinishFrame() {}
