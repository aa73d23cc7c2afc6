// How the map reader hands behaviour definitions to the XML behaviour layer.
// Internal to the entity layer: the game only asks the layer for behaviours
// by name. The map reader (map_entities.h) uses it; entity/blxml implements
// it.
#pragma once

#include <pugixml.hpp>

#include "engine/api/ref.h"
#include "engine/api/xml_source.h"

struct iCelXmlBehaviourDefinitions : public virtual iBase {
  SCF_INTERFACE(iCelXmlBehaviourDefinitions, 0, 0, 1)
  // Defines the behaviour of one <behaviour> element of `source` on behalf
  // of `owner` (the map holding it). A broken script, or a name the same
  // owner already defined, is reported with file and line and defines
  // nothing; the result is then false.
  virtual bool DefineBehaviour(const csXmlSource& source, const pugi::xml_node& node,
                               const void* owner) = 0;
  // Forgets every behaviour `owner` defined.
  virtual void RemoveBehaviours(const void* owner) = 0;
  virtual bool IsDefined(const char* name) const = 0;
};
