// The entity part of a map file: <behaviour> definitions handed to the XML
// behaviour layer and <entity> elements made through the physical layer,
// with their property classes, properties and behaviour. One object per
// loaded map; unloading removes exactly what it made.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/api/loader.h"
#include "engine/api/xml_source.h"
#include "entity/api/pl.h"
#include "entity/core/behaviour_definitions.h"

class celMapEntities final : public iMapElementHandler {
 public:
  celMapEntities(iObjectRegistry* reg, iCelPlLayer* pl);
  ~celMapEntities() { Unload(); }
  celMapEntities(const celMapEntities&) = delete;
  celMapEntities& operator=(const celMapEntities&) = delete;

  // Reads the map `file` from its text. Every problem is reported with the
  // file and line; a broken behaviour or entity is left out and the rest is
  // still made. False only when the text is not XML.
  bool Load(const char* file, const char* text, size_t size);

  // The map loader hands over the map whose <behaviour> and <entity> these are.
  bool TakesElement(const char* name) const override;
  void ReadElements(const csXmlSource& map) override;
  // Removes the entities this map made and forgets its behaviours.
  void Unload();

  // The entities made and still alive.
  size_t GetEntityCount() const;

 private:
  void Read(const csXmlSource& source, const pugi::xml_node& root);
  void DefineBehaviours(const csXmlSource& source, const pugi::xml_node& root);
  // Makes one entity, or reports why not and leaves nothing behind.
  bool MakeEntity(const csXmlSource& source, const pugi::xml_node& node);
  bool AddPropertyClass(const csXmlSource& source, const pugi::xml_node& node, iCelEntity* entity);
  bool AddBehaviour(const csXmlSource& source, const pugi::xml_node& node, iCelEntity* entity);
  void Report(const std::string& text);

  iObjectRegistry* object_reg;
  iCelPlLayer* pl;  // outlives every property class, and so this object
  csRef<iCelXmlBehaviourDefinitions> definitions;  // what this map defined
  std::vector<csWeakRef<iCelEntity>> entities;
};

// Reads one typed value from the attributes of a <property> element:
// exactly one of long="", float="", bool="" or string="". False with
// `error` set when there is none, more than one, or a malformed number.
bool celReadTypedValue(const pugi::xml_node& node, celData& out, std::string& error);
