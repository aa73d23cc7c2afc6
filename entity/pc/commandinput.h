// "pccommandinput": key bindings that become messages to the behaviour.
#pragma once

#include <string>
#include <vector>

#include "engine/api/event.h"
#include "entity/api/pc/commandinput.h"
#include "entity/pc/pc_common.h"

// Registers itself with the event queue as a raw listener, so Detach has to run before the object
// goes; the destructor sees to that.
class celPcCommandInput : public celPcCommon<celPcCommandInput, iPcCommandInput, iEventHandler> {
 public:
  explicit celPcCommandInput(iObjectRegistry* reg);
  ~celPcCommandInput() override { Detach(); }

  const char* GetName() const override { return "pccommandinput"; }
  bool Bind(const char* trigger, const char* command) override;
  bool RemoveBind(const char* trigger) override;
  void RemoveAllBinds() override { binds.clear(); }
  const char* GetBind(const char* trigger) const override;
  void Detach() override;
  bool SetPropertyValue(const char* name, const celData& value) override;

  bool HandleEvent(iEvent& ev) override;

 private:
  // Both messages are built when the key is bound, so a key event only has to pick one.
  struct Binding {
    int key;
    std::string trigger;
    std::string command;
    std::string downMessage;  // "pccommandinput_<command>1"
    std::string upMessage;    // "pccommandinput_<command>0"
  };
  std::vector<Binding> binds;
  // Looked up once in the constructor and compared with the name of each incoming event.
  csEventID keyDown = 0, keyUp = 0;
  // True only while registered, which makes a second Detach harmless.
  bool listening = false;
};
