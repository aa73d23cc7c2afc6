/*
 * Answers a message by running its handler's actions in order through the layer. The variadic form
 * forwards to the va_list form, which ignores sender and parameters and leaves `ret` untouched.
 * True means a handler exists, not that its actions succeeded.
 */
#include "entity/blxml/xml_behaviour.h"

bool celXmlBehaviour::SendMessage(const char* msg_id, iCelPropertyClass* pc, celData& ret,
                                  iCelParameterBlock* params, ...) {
  va_list arg;
  va_start(arg, params);
  bool handled = SendMessageV(msg_id, pc, ret, params, arg);
  va_end(arg);
  return handled;
}

bool celXmlBehaviour::SendMessageV(const char* msg_id, iCelPropertyClass*, celData&,
                                   iCelParameterBlock*, va_list) {
  const celXmlHandler* handler = def->FindHandler(msg_id);
  if (!handler) return false;
  // An action may remove our entity, which lets go of this behaviour.
  csRef<iCelBehaviour> keepAlive(this);
  for (const celXmlAction& action : handler->actions) layer->Run(action, *def);
  return true;
}
