// The behaviours that map files define in XML: each maps incoming message
// names to a list of actions. This file holds the parsed form and its
// parser; running the actions is the behaviour's job.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/api/xml_source.h"

// One step of a handler.
struct celXmlAction {
  enum class Kind {
    Send,         // <send entity="menu" message="enter_game"/>
    SetProperty,  // <property entity="menu" name="status" long="2"/>
    Print,        // <print text="..."/>
  };
  Kind kind = Kind::Print;
  std::string entity;  // Send, SetProperty: the target entity's name
  std::string name;    // Send: the message; SetProperty: the property
  std::string text;    // Print
  long value = 0;      // SetProperty
  int line = 0;        // where the action was written, for run-time messages
};

// What a behaviour does with one message.
struct celXmlHandler {
  std::string message;
  std::vector<celXmlAction> actions;
};

// One <behaviour> element.
struct celXmlBehaviourDef {
  std::string name;
  std::string file;
  int line = 0;
  std::vector<celXmlHandler> handlers;

  // The handler of `message`, or null when the behaviour ignores it.
  const celXmlHandler* FindHandler(const char* message) const;
};

// Reads one <behaviour> element. False with `error` ("file:line: what") when
// it names an unknown element or attribute, lacks an attribute or holds a bad
// number; `out` is then unusable.
bool celParseXmlBehaviour(const csXmlSource& source, const pugi::xml_node& node,
                          celXmlBehaviourDef& out, std::string& error);
