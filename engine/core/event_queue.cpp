#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/api/event.h"

namespace {

// The ids of event names, one table per registry: every service of an
// environment agrees on them, and two environments share nothing.
class EventNames : public scfImplementation<EventNames, iBase> {
 public:
  static constexpr const char* kTag = "crystalspace.eventnames";

  // The registry's table, made and registered on first use; null without a
  // registry.
  static EventNames* Of(iObjectRegistry* reg) {
    if (!reg) return nullptr;
    if (auto* names = dynamic_cast<EventNames*>(reg->Get(kTag))) return names;
    csRef<EventNames> made;
    made.AttachNew(csPtr<EventNames>(new EventNames));
    reg->Register(made, kTag);
    return made;  // the registry keeps it
  }

  csEventID IdOf(std::string_view name) {
    if (auto it = ids.find(name); it != ids.end()) return it->second;  // no allocation
    const auto id = static_cast<csEventID>(names.size());
    names.emplace_back(name);
    ids.emplace(names.back(), id);
    return id;
  }

  const char* NameOf(csEventID id) const { return id < names.size() ? names[id].c_str() : nullptr; }

 private:
  // Looks names up by view, so that a known name costs no allocation.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, csEventID, Hash, std::equal_to<>> ids;
  std::deque<std::string> names{"(invalid)"};  // id 0 is CS_EVENT_INVALID
};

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

csEventID GetID(iObjectRegistry* reg, const char* name) {
  EventNames* names = EventNames::Of(reg);
  return names ? names->IdOf(name ? name : "") : CS_EVENT_INVALID;
}

const char* GetString(iObjectRegistry* reg, csEventID id) {
  EventNames* names = EventNames::Of(reg);
  return names ? names->NameOf(id) : nullptr;
}

}  // namespace csEventNameRegistry

csPtr<iEventQueue> csCreateEventQueue(iObjectRegistry* reg) {
  return csPtr<iEventQueue>(new EventQueue(reg));
}
