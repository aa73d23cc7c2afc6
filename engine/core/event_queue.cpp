#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/api/event.h"

namespace {

struct EventNames {
  std::unordered_map<std::string, csEventID> ids;
  std::vector<std::string> names{"(invalid)"};  // id 0 is CS_EVENT_INVALID
};

EventNames& Names() {
  static EventNames names;
  return names;
}

class EventQueue : public scfImplementation<EventQueue, iEventQueue, iEventOutlet> {
 public:
  explicit EventQueue(iObjectRegistry* reg)
      : quitId(csEventNameRegistry::GetID(reg, csevents::kQuit)),
        allId(csEventNameRegistry::GetID(reg, "")) {}

  bool RegisterListener(iEventHandler* handler, csEventID name) override {
    if (!handler) return false;
    listeners.push_back({handler, name});
    return true;
  }

  void RemoveListener(iEventHandler* handler) override {
    // Listeners may leave while an event is being delivered; the slot is
    // cleared now and dropped after delivery.
    for (auto& l : listeners)
      if (l.handler == handler) l.handler = nullptr;
    if (dispatchDepth == 0) Compact();
  }

  void RemoveAllListeners() override {
    for (auto& l : listeners) l.handler = nullptr;
    if (dispatchDepth == 0) Compact();
  }

  void Post(const iEvent& ev) override { pending.push_back(ev); }

  void Broadcast(csEventID name, intptr_t info) override {
    iEvent ev;
    ev.Name = name;
    ev.info = info;
    Post(ev);
  }

  void Process() override {
    while (!pending.empty()) {
      iEvent ev = pending.front();
      pending.pop_front();
      Dispatch(ev);
    }
  }

  void Dispatch(iEvent& ev) override {
    if (ev.Name == quitId) quitRequested = true;
    ++dispatchDepth;
    // Index loop: a handler may register new listeners while we deliver.
    for (size_t i = 0; i < listeners.size(); ++i) {
      Listener l = listeners[i];
      if (!l.handler || (l.name != allId && l.name != ev.Name)) continue;
      if (l.handler->HandleEvent(ev) && IsInputEvent(ev)) break;
    }
    if (--dispatchDepth == 0) Compact();
  }

  iEventOutlet* GetEventOutlet() override { return this; }
  bool IsQuitRequested() const override { return quitRequested; }

 private:
  struct Listener {
    iEventHandler* handler;  // not owned: a handler removes itself
    csEventID name;
  };

  static bool IsInputEvent(const iEvent& ev) { return ev.cookedCode != 0 || ev.mouseButton != 0; }

  void Compact() {
    std::erase_if(listeners, [](const Listener& l) { return l.handler == nullptr; });
  }

  csEventID quitId;
  csEventID allId;
  std::vector<Listener> listeners;
  std::deque<iEvent> pending;
  int dispatchDepth = 0;
  bool quitRequested = false;
};

}  // namespace

namespace csEventNameRegistry {

csEventID GetID(iObjectRegistry*, const char* name) {
  EventNames& n = Names();
  std::string key = name ? name : "";
  auto [it, added] = n.ids.emplace(key, static_cast<csEventID>(n.names.size()));
  if (added) n.names.push_back(key);
  return it->second;
}

const char* GetString(iObjectRegistry*, csEventID id) {
  EventNames& n = Names();
  return id < n.names.size() ? n.names[id].c_str() : nullptr;
}

}  // namespace csEventNameRegistry

csPtr<iEventQueue> csCreateEventQueue(iObjectRegistry* reg) {
  return csPtr<iEventQueue>(new EventQueue(reg));
}
