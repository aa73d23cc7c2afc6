/*
 * Turns key presses and releases into messages to the entity's behaviour. Bind resolves a key name
 * to a code and prepares two messages, and HandleEvent matches incoming key events against those
 * codes and sends the one for down or up. Events arrive from construction until Detach; without an
 * event queue none arrive.
 */
#include "entity/pc/commandinput.h"

#include "engine/api/keys.h"

namespace {
constexpr const char* kMessagePrefix = "pccommandinput_";
}

celPcCommandInput::celPcCommandInput(iObjectRegistry* reg) : celPcCommon(reg) {
  keyDown = csEventNameRegistry::GetID(reg, csevents::kKeyboardDown);
  keyUp = csEventNameRegistry::GetID(reg, csevents::kKeyboardUp);
  if (csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(reg)) {
    q->RegisterListener(this, keyDown);
    q->RegisterListener(this, keyUp);
    listening = true;
  }
}

void celPcCommandInput::Detach() {
  if (!listening) return;
  if (csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(object_reg)) q->RemoveListener(this);
  listening = false;
}

bool celPcCommandInput::Bind(const char* trigger, const char* command) {
  if (!trigger || !command) return false;
  int key = csKeyCodeFromName(trigger);
  if (!key) return false;
  // A trigger holds one command: binding it again replaces the old entry.
  RemoveBind(trigger);
  std::string base = std::string(kMessagePrefix) + command;
  binds.push_back({key, trigger, command, base + "1", base + "0"});
  return true;
}

bool celPcCommandInput::RemoveBind(const char* trigger) {
  return trigger &&
         std::erase_if(binds, [&](const Binding& b) { return b.trigger == trigger; }) > 0;
}

// The pointer leads into the stored binding, so use it before the bindings change again. Null
// means the trigger is unbound.
const char* celPcCommandInput::GetBind(const char* trigger) const {
  for (const Binding& b : binds)
    if (trigger && b.trigger == trigger) return b.command.c_str();
  return nullptr;
}

bool celPcCommandInput::SetPropertyValue(const char* name, const celData& value) {
  // Maps bind keys with a property "bind" whose value is "key=command".
  if (std::string(name ? name : "") != "bind" || value.type != CEL_DATA_STRING) return false;
  // Only the first '=' splits: "w=a=b" binds the key w to the command "a=b".
  size_t eq = value.stringValue.find('=');
  if (eq == std::string::npos) return false;
  return Bind(value.stringValue.substr(0, eq).c_str(), value.stringValue.substr(eq + 1).c_str());
}

bool celPcCommandInput::HandleEvent(iEvent& ev) {
  if (!entity || (ev.Name != keyDown && ev.Name != keyUp)) return false;
  for (const Binding& b : binds) {
    if (b.key != ev.rawCode) continue;
    const std::string& msg = ev.Name == keyDown ? b.downMessage : b.upMessage;
    // The binding list may change during delivery; copy the message first.
    std::string message = msg;
    SendToBehaviour(message.c_str());
    // Stops here because the behaviour may have changed the list, which would invalidate the loop.
    // False leaves the event to other listeners.
    return false;
  }
  return false;
}
