// Writing a map file: the <world> document, number formatting, and the
// entity fragment other tools keep beside the generator.
#pragma once

#include <initializer_list>
#include <pugixml.hpp>
#include <string>
#include <utility>

#include "engine/api/scene.h"

std::string Num(float v);
std::string Vec(const csVector3& v);
std::string Col(const csColor& c);

class MapXml {
 public:
  using Attrs = std::initializer_list<std::pair<const char*, std::string>>;
  explicit MapXml(const char* headerComment);
  pugi::xml_node World() { return world; }
  // Appends <name attrs.../> to `parent`.
  pugi::xml_node Add(pugi::xml_node parent, const char* name, Attrs attrs);
  void Comment(pugi::xml_node parent, const char* text);
  // Appends the children of the <entities> root of the XML file at
  // `fragment` to <world>; without the file, leaves a marker comment.
  bool PasteEntities(const std::string& fragment, std::string& error);
  bool Save(const std::string& path, std::string& error);

 private:
  pugi::xml_document doc;
  pugi::xml_node world;
};
