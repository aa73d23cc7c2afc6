// Behaviour scripts of map files on arbitrary bytes: every <behaviour> of
// the document is parsed; a refusal must name the file and a line inside
// the text, and an accepted behaviour must hold only complete actions.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>

#include "engine/api/xml_source.h"
#include "entity/blxml/xml_script.h"

namespace {

constexpr const char* kFile = "/this/level/fuzz";

bool Complete(const celXmlAction& a) {
  switch (a.kind) {
    case celXmlAction::Kind::Send:
    case celXmlAction::Kind::SetProperty:
      return !a.entity.empty() && !a.name.empty();
    case celXmlAction::Kind::Print:
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  pugi::xml_document doc;
  if (!doc.load_buffer(text, size, pugi::parse_default, pugi::encoding_utf8)) return 0;
  csXmlSource source(kFile, std::string(text, size));
  int lines = static_cast<int>(std::count(text, text + size, '\n')) + 1;
  for (pugi::xml_node node : doc.document_element().children("behaviour")) {
    celXmlBehaviourDef def;
    std::string error;
    if (!celParseXmlBehaviour(source, node, def, error)) {
      std::string prefix = std::string(kFile) + ":";
      if (error.compare(0, prefix.size(), prefix) != 0) __builtin_trap();
      int line = std::atoi(error.c_str() + prefix.size());
      if (line < 1 || line > lines) __builtin_trap();
      continue;
    }
    if (def.name.empty()) __builtin_trap();
    for (const celXmlHandler& h : def.handlers) {
      if (h.message.empty() || def.FindHandler(h.message.c_str()) != &h) __builtin_trap();
      for (const celXmlAction& a : h.actions)
        if (!Complete(a) || a.line < 1 || a.line > lines) __builtin_trap();
    }
  }
  return 0;
}
