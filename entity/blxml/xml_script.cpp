/*
 * Parses one <behaviour> element strictly, top down: celParseXmlBehaviour reads the element itself
 * and hands each child element to ParseHandler, which hands each of its own to ParseAction. One
 * ElementReader is shared by all three levels; its checks write the error string and return false,
 * so the first problem ends the whole parse and reaches the caller unchanged. The result holds its
 * own copies of the strings and line numbers, so it does not depend on the XML tree afterwards.
 */
#include "entity/blxml/xml_script.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr const char* kBehaviourTag = "behaviour";
constexpr const char* kHandlerTag = "on";

// Collects the first problem of an element with where it was written.
class ElementReader {
 public:
  // Keeps references only, so the source and the error string must outlive the reader.
  ElementReader(const csXmlSource& source, std::string& error) : source(source), error(error) {}

  // The result is false every time, so a check can report and give up in one return statement.
  bool Fail(const pugi::xml_node& node, const std::string& what) {
    error = source.Where(node) + ": " + what;
    return false;
  }

  // Every attribute of `node` is one of `allowed`.
  bool OnlyAttributes(const pugi::xml_node& node, std::initializer_list<const char*> allowed) {
    for (const pugi::xml_attribute& a : node.attributes()) {
      bool known = false;
      // The comparison is exact: "Message" is a stranger where "message" is allowed.
      for (const char* name : allowed) known = known || std::strcmp(a.name(), name) == 0;
      if (!known)
        return Fail(node, std::string("<") + node.name() + "> has no attribute '" + a.name() + "'");
    }
    return true;
  }

  // The non-empty attribute `name` of `node`.
  bool Required(const pugi::xml_node& node, const char* name, std::string& out) {
    pugi::xml_attribute a = node.attribute(name);
    // A missing attribute and an empty one get the same message, and `out` stays as it was.
    if (!a || !*a.value())
      return Fail(node, std::string("<") + node.name() + "> needs the attribute '" + name + "'");
    out = a.value();
    return true;
  }

  // The attribute `name` as a whole decimal number that fits a long.
  bool RequiredLong(const pugi::xml_node& node, const char* name, long& out) {
    std::string text;
    if (!Required(node, name, text)) return false;
    // strtol sets errno on overflow but does not clear it on success, so an ERANGE left from
    // earlier would refuse a good number.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // "12" ends at the terminator and passes; "12x" stops at the x, "abc" never leaves the start,
    // and a number too big for a long gives ERANGE.
    if (errno == ERANGE || end == text.c_str() || *end != '\0')
      return Fail(node,
                  std::string("'") + text + "' is not a whole number (attribute '" + name + "')");
    out = value;
    return true;
  }

  // Only elements inside `node`: stray text is a mistake in a script.
  bool OnlyElements(const pugi::xml_node& node) {
    for (const pugi::xml_node& child : node.children())
      if (child.type() != pugi::node_element && child.type() != pugi::node_comment)
        return Fail(child, std::string("unexpected text inside <") + node.name() + ">");
    return true;
  }

 private:
  const csXmlSource& source;
  std::string& error;
};

bool ParseAction(ElementReader& r, const csXmlSource& source, const pugi::xml_node& node,
                 celXmlAction& action) {
  action.line = source.LineOf(node);
  const std::string tag = node.name();
  if (tag != "send" && tag != "property" && tag != "print")
    return r.Fail(node, "unknown action <" + tag + "> (known: send, property, print)");
  // Content is refused, not ignored: <print>hello</print> fails here, because the words belong in
  // the attribute.
  for (const pugi::xml_node& child : node.children())
    if (child.type() != pugi::node_comment)
      return r.Fail(child, "<" + tag + "> holds nothing inside");
  if (tag == "send") {
    action.kind = celXmlAction::Kind::Send;
    // The && chain stops at the first failure, so an unknown attribute is reported before a
    // missing one and no later check overwrites the error.
    return r.OnlyAttributes(node, {"entity", "message"}) &&
           r.Required(node, "entity", action.entity) && r.Required(node, "message", action.name);
  }
  if (tag == "property") {
    action.kind = celXmlAction::Kind::SetProperty;
    return r.OnlyAttributes(node, {"entity", "name", "long"}) &&
           r.Required(node, "entity", action.entity) && r.Required(node, "name", action.name) &&
           r.RequiredLong(node, "long", action.value);
  }
  action.kind = celXmlAction::Kind::Print;
  if (!r.OnlyAttributes(node, {"text"})) return false;
  // Fetched directly because Required would also refuse text="".
  pugi::xml_attribute text = node.attribute("text");
  if (!text) return r.Fail(node, "<print> needs the attribute 'text'");
  action.text = text.value();  // an empty line is a fine thing to print
  return true;
}

bool ParseHandler(ElementReader& r, const csXmlSource& source, const pugi::xml_node& node,
                  celXmlHandler& handler) {
  if (std::strcmp(node.name(), kHandlerTag) != 0)
    return r.Fail(node, std::string("unknown element <") + node.name() +
                            "> in a behaviour (expected <on message=\"...\">)");
  if (!r.OnlyAttributes(node, {"message"}) || !r.Required(node, "message", handler.message) ||
      !r.OnlyElements(node))
    return false;
  // OnlyElements has already passed, so the nodes skipped here are comments. A handler without
  // actions is accepted and keeps an empty list.
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    celXmlAction action;
    if (!ParseAction(r, source, child, action)) return false;
    handler.actions.push_back(std::move(action));
  }
  return true;
}

}  // namespace

const celXmlHandler* celXmlBehaviourDef::FindHandler(const char* message) const {
  if (!message) return nullptr;
  // The pointer returned leads into `handlers` and is good only while that vector is unchanged.
  for (const celXmlHandler& h : handlers)
    if (h.message == message) return &h;
  return nullptr;
}

bool celParseXmlBehaviour(const csXmlSource& source, const pugi::xml_node& node,
                          celXmlBehaviourDef& out, std::string& error) {
  ElementReader r(source, error);
  // Clears what an earlier parse left in `out`; otherwise its handlers would mix with the new ones
  // and could count as duplicates.
  out = celXmlBehaviourDef();
  out.file = source.GetFile();
  out.line = source.LineOf(node);
  if (std::strcmp(node.name(), kBehaviourTag) != 0)
    return r.Fail(node, std::string("<") + node.name() + "> is not a <behaviour>");
  if (!r.OnlyAttributes(node, {"name"}) || !r.Required(node, "name", out.name) ||
      !r.OnlyElements(node))
    return false;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    celXmlHandler handler;
    if (!ParseHandler(r, source, child, handler)) return false;
    // Checked before the push, so a message has at most one handler. FindHandler returns the first
    // match, and a second <on> for the same message would never be reached.
    if (out.FindHandler(handler.message.c_str()))
      return r.Fail(child, "the message '" + handler.message + "' is handled twice");
    out.handlers.push_back(std::move(handler));
  }
  return true;
}
