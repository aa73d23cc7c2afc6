// A behaviour made from an XML definition: runs the actions of the handler
// of each message it receives.
#pragma once

#include <memory>

#include "entity/blxml/xml_behaviour_layer.h"

class celXmlBehaviour : public scfImplementation<celXmlBehaviour, iCelBehaviour> {
 public:
  celXmlBehaviour(celXmlBehaviourLayer* layer, std::shared_ptr<const celXmlBehaviourDef> def)
      : layer(layer), def(std::move(def)) {}

  const char* GetName() const override { return def->name.c_str(); }
  iCelBlLayer* GetBehaviourLayer() const override { return layer; }
  bool SendMessage(const char* msg_id, iCelPropertyClass* pc, celData& ret,
                   iCelParameterBlock* params, ...) override;
  bool SendMessageV(const char* msg_id, iCelPropertyClass* pc, celData& ret,
                    iCelParameterBlock* params, va_list arg) override;
  void* GetInternalObject() override { return nullptr; }

 private:
  csRef<celXmlBehaviourLayer> layer;
  std::shared_ptr<const celXmlBehaviourDef> def;
};
