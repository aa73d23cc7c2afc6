// The XML behaviour layer ("cel.behaviourlayer.xml", known to the physical
// layer as "blxml"): behaviours that map files define by name.
#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/api/xml_source.h"
#include "entity/api/behaviour.h"
#include "entity/api/pl.h"
#include "entity/blxml/xml_script.h"
#include "entity/core/behaviour_definitions.h"

class celXmlBehaviourLayer
    : public scfImplementation<celXmlBehaviourLayer, iCelBlLayer, iCelXmlBehaviourDefinitions> {
 public:
  explicit celXmlBehaviourLayer(iObjectRegistry* reg) : object_reg(reg) {}

  // iCelBlLayer
  const char* GetName() const override { return "blxml"; }
  iCelBehaviour* CreateBehaviour(iCelEntity* entity, const char* name) override;

  // iCelXmlBehaviourDefinitions
  bool DefineBehaviour(const csXmlSource& source, const pugi::xml_node& node,
                       const void* owner) override;
  void RemoveBehaviours(const void* owner) override;
  bool IsDefined(const char* name) const override { return Find(name) != nullptr; }

  // Carries out one action of the behaviour `def`.
  void Run(const celXmlAction& action, const celXmlBehaviourDef& def);

 private:
  struct Definition {
    const void* owner;
    std::shared_ptr<const celXmlBehaviourDef> def;
  };

  // The newest definition of `name`, or null.
  const Definition* Find(const char* name) const;
  iCelPlLayer* PhysicalLayer();
  void Report(int severity, const std::string& text);

  iObjectRegistry* object_reg;
  csWeakRef<iCelPlLayer> pl;  // the physical layer holds this layer, not the other way
  std::vector<Definition> definitions;
  int sendDepth = 0;  // nested sends from scripts, to stop message loops
};
