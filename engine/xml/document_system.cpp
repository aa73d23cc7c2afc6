/*
 * Checks whether pugixml can parse a text and, if not, says on which line it stopped and why. The
 * registered factory makes a new object at each call.
 */
#include <pugixml.hpp>

#include "engine/api/builtin_plugins.h"
#include "engine/api/document.h"
#include "engine/api/plugin.h"
#include "engine/api/xml_source.h"

namespace {

class DocumentSystem : public scfImplementation<DocumentSystem, iDocumentSystem> {
 public:
  bool CheckXML(const char* text, size_t size, std::string& error) override {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(text, size);
    if (result) return true;
    // pugixml reports a byte offset; the text is copied only on failure, to count lines.
    csXmlSource source("", std::string(text, size));
    error = "line " + std::to_string(source.LineAt(result.offset)) + ": " + result.description();
    return false;
  }
};

}  // namespace

void csRegisterDocumentSystemPlugin() {
  csPluginCatalogue::Add("crystalspace.documentsystem.xmlread",
                         [](iObjectRegistry*) { return csPtr<iBase>(new DocumentSystem); });
}
