/*
 * Builds a map document in memory and saves it as indented UTF-8 XML. Numbers are turned into text
 * first, then added as attributes in the order given. Pasted entities are copied from a second
 * document, and nothing reaches the disk before Save.
 */
#include "map_xml.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

std::string Num(float v) {
  // Keeps six significant digits and no trailing zeros: 0.5 gives "0.5", 1234567 gives
  // "1.23457e+06". Sizes under 0.00005 become 0, so -0.00003 prints "0".
  char buf[32];
  if (std::fabs(v) < 5e-5f) v = 0;  // no "-0"
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

std::string Vec(const csVector3& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); }

std::string Col(const csColor& c) { return Num(c.red) + " " + Num(c.green) + " " + Num(c.blue); }

MapXml::MapXml(const char* headerComment) {
  doc.append_child(pugi::node_comment).set_value(headerComment);
  world = doc.append_child("world");
}

pugi::xml_node MapXml::Add(pugi::xml_node parent, const char* name, Attrs attrs) {
  pugi::xml_node node = parent.append_child(name);
  for (const auto& [key, value] : attrs) node.append_attribute(key).set_value(value.c_str());
  return node;
}

void MapXml::Comment(pugi::xml_node parent, const char* text) {
  parent.append_child(pugi::node_comment).set_value(text);
}

bool MapXml::PasteEntities(const std::string& fragment, std::string& error) {
  // A missing fragment counts as success; one that can't be parsed or has another root is an
  // error.
  if (!std::filesystem::exists(fragment)) {
    Comment(world, " entities ");
    return true;
  }
  pugi::xml_document entities;
  pugi::xml_parse_result parsed = entities.load_file(fragment.c_str());
  if (!parsed) {
    error = fragment + ": " + parsed.description();
    return false;
  }
  pugi::xml_node root = entities.document_element();
  if (std::string(root.name()) != "entities") {
    error = fragment + ": the root element must be <entities>";
    return false;
  }
  Comment(world, (" entities: from tools/level/" +
                  std::filesystem::path(fragment).filename().string() + " ")
                     .c_str());
  // append_copy takes the whole subtree, which is needed because the fragment's document is
  // destroyed on return. Comments directly under the root are left behind.
  for (pugi::xml_node child : root.children())
    if (child.type() == pugi::node_element) world.append_copy(child);
  return true;
}

bool MapXml::Save(const std::string& path, std::string& error) {
  if (!doc.save_file(path.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}
