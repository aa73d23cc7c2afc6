#include <pugixml.hpp>

#include "engine/api/builtin_plugins.h"
#include "engine/api/document.h"
#include "engine/api/plugin.h"

namespace {

class DocumentSystem : public scfImplementation<DocumentSystem, iDocumentSystem> {
 public:
  bool CheckXML(const char* text, size_t size, std::string& error) override {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(text, size);
    if (result) return true;
    size_t line = 1;
    for (ptrdiff_t i = 0; i < result.offset && static_cast<size_t>(i) < size; ++i)
      if (text[i] == '\n') ++line;
    error = "line " + std::to_string(line) + ": " + result.description();
    return false;
  }
};

}  // namespace

void csRegisterDocumentSystemPlugin() {
  csPluginCatalogue::Add("crystalspace.documentsystem.xmlread",
                         [](iObjectRegistry*) { return csPtr<iBase>(new DocumentSystem); });
}
