/*
 * Builds the behaviours and entities of one map from its XML. Load parses a text itself and
 * ReadElements takes one from the map loader; both end in Read, which defines the behaviours and
 * then makes the entities one by one through the physical layer. An entity that fails at any step
 * is removed again, and only finished ones are remembered, as weak references. Unload works from
 * that list, then has the behaviour layer forget what was defined with this object as the owner.
 */
#include "entity/core/map_entities.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/api/reporter.h"

namespace {

constexpr const char* kMsgId = "cel.mapentities";
constexpr const char* kDefaultLayer = "blxml";

bool IsWholeNumber(const char* text, long& out) {
  // Cleared first because strtol leaves an old errno in place on success, and a stale ERANGE would
  // refuse a good number.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (errno == ERANGE || end == text || *end != '\0') return false;
  out = v;
  return true;
}

bool IsNumber(const char* text, float& out) {
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(text, &end);
  // strtof reads "inf" and "nan" without complaint, so isfinite has to turn them away; "1e50" is
  // caught by ERANGE, and "1.5m" by the leftover m.
  if (errno == ERANGE || end == text || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Every attribute of `node` is one of `allowed`; otherwise names the first
// stranger in `error`.
bool OnlyAttributes(const pugi::xml_node& node, std::initializer_list<const char*> allowed,
                    std::string& error) {
  for (const pugi::xml_attribute& a : node.attributes()) {
    bool known = false;
    for (const char* name : allowed) known = known || std::strcmp(a.name(), name) == 0;
    if (!known) {
      error = std::string("<") + node.name() + "> has no attribute '" + a.name() + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

namespace {

// Applies one <property> element to the property class `pc` (named `pcName`).
bool SetProperty(const pugi::xml_node& prop, const char* pcName, iCelPropertyClass* pc,
                 std::string& error) {
  // The caller has skipped comments, so what fails here is stray text or another element.
  if (prop.type() != pugi::node_element || std::strcmp(prop.name(), "property") != 0) {
    error = "unexpected content in <propclass> (expected <property>)";
    return false;
  }
  if (!OnlyAttributes(prop, {"name", "long", "float", "bool", "string"}, error)) return false;
  // pugixml gives an empty string for a missing attribute, so a missing name and an empty one are
  // caught together.
  const char* propName = prop.attribute("name").value();
  if (!*propName) {
    error = "<property> needs a name";
    return false;
  }
  celData value;
  if (!celReadTypedValue(prop, value, error)) return false;
  // The property class decides whether it knows the name and accepts the type; a refusal costs the
  // whole entity.
  if (!pc->SetPropertyValue(propName, value)) {
    error = std::string(pcName) + " does not take the property '" + propName + "' with that value";
    return false;
  }
  return true;
}

}  // namespace

bool celReadTypedValue(const pugi::xml_node& node, celData& out, std::string& error) {
  // Counts how many of the four types are present: long="2" alone gives 1, long="2" with float="1"
  // gives 2, and none gives 0. Anything but 1 is refused, so the order of the checks below does
  // not matter. `out` is set only on success.
  int given = 0;
  for (const char* type : {"long", "float", "bool", "string"})
    given += node.attribute(type) ? 1 : 0;
  if (given != 1) {
    error = "a property needs exactly one of long=, float=, bool= or string=";
    return false;
  }
  // Any text is a valid string, even an empty one.
  if (pugi::xml_attribute a = node.attribute("string")) {
    out.Set(a.value());
    return true;
  }
  if (pugi::xml_attribute a = node.attribute("long")) {
    long v = 0;
    if (!IsWholeNumber(a.value(), v)) {
      error = std::string("'") + a.value() + "' is not a whole number";
      return false;
    }
    out.Set(v);
    return true;
  }
  if (pugi::xml_attribute a = node.attribute("float")) {
    float v = 0;
    if (!IsNumber(a.value(), v)) {
      error = std::string("'") + a.value() + "' is not a number";
      return false;
    }
    out.Set(v);
    return true;
  }
  // The other three types are ruled out by now, so this attribute exists. Case matters: "True" is
  // refused.
  std::string b = node.attribute("bool").value();
  if (b == "true" || b == "yes" || b == "1") {
    out.Set(true);
    return true;
  }
  if (b == "false" || b == "no" || b == "0") {
    out.Set(false);
    return true;
  }
  error = "'" + b + "' is not true or false";
  return false;
}

celMapEntities::celMapEntities(iObjectRegistry* reg, iCelPlLayer* pl) : object_reg(reg), pl(pl) {}

void celMapEntities::Report(const std::string& text) {
  csReport(object_reg, CS_REPORTER_SEVERITY_ERROR, kMsgId, "%s", text.c_str());
}

bool celMapEntities::Load(const char* file, const char* text, size_t size) {
  // Made before parsing, so that a syntax error's byte offset can be turned into a line.
  csXmlSource source(file ? file : "", std::string(text, size));
  pugi::xml_document doc;
  pugi::xml_parse_result parsed =
      doc.load_buffer(text, size, pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    Report(source.GetFile() + ":" + std::to_string(source.LineAt(parsed.offset)) + ": " +
           parsed.description());
    return false;
  }
  // The root element's name is not checked; only its direct children are looked at.
  Read(source, doc.document_element());
  return true;
}

bool celMapEntities::TakesElement(const char* name) const {
  return std::strcmp(name, "entity") == 0 || std::strcmp(name, "behaviour") == 0;
}

void celMapEntities::ReadElements(const csXmlSource& map) {
  // The loader has parsed this text already, with the same options.
  pugi::xml_document doc;
  if (!doc.load_buffer(map.GetText().data(), map.GetText().size())) return;
  Read(map, doc.document_element());
}

void celMapEntities::Read(const csXmlSource& source, const pugi::xml_node& root) {
  // Behaviours first: an entity may use one defined further down.
  DefineBehaviours(source, root);
  // The result is not looked at, so a broken entity does not stop those after it.
  for (pugi::xml_node node : root.children("entity")) MakeEntity(source, node);
}

void celMapEntities::DefineBehaviours(const csXmlSource& source, const pugi::xml_node& root) {
  pugi::xml_node first = root.child("behaviour");
  // A map without behaviours needs no XML layer, so a missing one is not reported then.
  if (!first) return;
  // Looked up once and kept for Unload. Definitions go to this layer whatever layer= an entity
  // names.
  if (!definitions && pl)
    definitions =
        scfQueryInterface<iCelXmlBehaviourDefinitions>(pl->FindBehaviourLayer(kDefaultLayer));
  if (!definitions) {
    // One report at the first <behaviour> stands for all of them; the entities are still tried
    // afterwards.
    Report(source.Where(first) + ": no XML behaviour layer is registered; behaviours not defined");
    return;
  }
  // `this` is the owner key, and Unload must pass the same pointer to take these definitions back.
  for (pugi::xml_node node : root.children("behaviour"))
    definitions->DefineBehaviour(source, node, this);
}

bool celMapEntities::MakeEntity(const csXmlSource& source, const pugi::xml_node& node) {
  std::string error;
  const char* name = node.attribute("name").value();
  // OnlyAttributes runs first and fills `error` when it fails, so an empty `error` inside the
  // branch means the name is missing.
  if (!OnlyAttributes(node, {"name", "behaviour", "layer"}, error) || !*name) {
    Report(source.Where(node) + ": " + (error.empty() ? "<entity> needs a name" : error) +
           "; entity not made");
    return false;
  }
  // All children are checked before the entity is created, so a misplaced element leaves nothing
  // to undo.
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_comment) continue;
    if (child.type() != pugi::node_element || std::strcmp(child.name(), "propclass") != 0) {
      Report(source.Where(child) + ": entity '" + name + "': unexpected " +
             (child.type() == pugi::node_element ? "<" + std::string(child.name()) + ">"
                                                 : std::string("text")) +
             " (expected <propclass>); entity not made");
      return false;
    }
  }
  if (!pl) return false;
  csRef<iCelEntity> entity(
      pl->CreateEntity(name, nullptr, nullptr, static_cast<const char*>(nullptr)));
  if (!entity) return false;
  bool made = true;
  // `made` in the condition stops the loop at the first failure: if the second of three classes
  // fails, the third is not tried and no behaviour is created.
  for (pugi::xml_node pc = node.child("propclass"); made && pc; pc = pc.next_sibling("propclass"))
    made = AddPropertyClass(source, pc, entity);
  // Comes after the classes, so they are in place with their properties set when the layer creates
  // the behaviour.
  made = made && AddBehaviour(source, node, entity);
  if (!made) {
    // The entity is not in `entities` yet, so Unload would never find it; it has to be removed
    // here.
    pl->RemoveEntity(entity);
    return false;
  }
  // A weak reference does not keep the entity alive if the game removes it before the map is
  // unloaded.
  entities.emplace_back(entity);
  return true;
}

bool celMapEntities::AddPropertyClass(const csXmlSource& source, const pugi::xml_node& node,
                                      iCelEntity* entity) {
  std::string error;
  const std::string who = std::string("entity '") + entity->GetName() + "': ";
  const char* pcName = node.attribute("name").value();
  if (!OnlyAttributes(node, {"name"}, error) || !*pcName) {
    Report(source.Where(node) + ": " + who + (error.empty() ? "<propclass> needs a name" : error) +
           "; entity not made");
    return false;
  }
  iCelPropertyClass* pc = pl->CreatePropertyClass(entity, pcName);
  if (!pc) {
    Report(source.Where(node) + ": " + who + "no property class '" + pcName + "'; entity not made");
    return false;
  }
  // Properties are set in the order written. When one fails, the earlier ones are already set, and
  // MakeEntity discards them with the entity.
  for (const pugi::xml_node& prop : node.children()) {
    if (prop.type() == pugi::node_comment) continue;
    if (!SetProperty(prop, pcName, pc, error)) {
      Report(source.Where(prop) + ": " + who + error + "; entity not made");
      return false;
    }
  }
  return true;
}

bool celMapEntities::AddBehaviour(const csXmlSource& source, const pugi::xml_node& node,
                                  iCelEntity* entity) {
  const char* behaviour = node.attribute("behaviour").value();
  if (!*behaviour) return true;  // a picture or caption needs no behaviour
  pugi::xml_attribute layerName = node.attribute("layer");
  // Only an absent attribute selects the default; layer="" is looked up as an empty name.
  const char* wanted = layerName ? layerName.value() : kDefaultLayer;
  iCelBlLayer* layer = pl->FindBehaviourLayer(wanted);
  const std::string who = std::string("entity '") + entity->GetName() + "': ";
  if (!layer) {
    Report(source.Where(node) + ": " + who + "no behaviour layer '" + wanted +
           "'; entity not made");
    return false;
  }
  if (!layer->CreateBehaviour(entity, behaviour)) {
    Report(source.Where(node) + ": " + who + "no behaviour '" + behaviour + "' in layer '" +
           wanted + "'; entity not made");
    return false;
  }
  return true;
}

void celMapEntities::Unload() {
  // Entities that have died since are skipped. The list is then emptied, so the destructor's call
  // after an explicit Unload removes no entity twice.
  if (pl)
    for (csWeakRef<iCelEntity>& e : entities)
      if (e) pl->RemoveEntity(e);
  entities.clear();
  // Runs after the removals, so definitions stay available while this map's entities are being
  // taken down.
  if (definitions) definitions->RemoveBehaviours(this);
}

size_t celMapEntities::GetEntityCount() const {
  size_t n = 0;
  // A valid reference is not enough, since someone may still hold an entity that was removed; the
  // physical layer must also return the same object for its id. With three entries, one dead and
  // one removed but still held, the count is 1. `pl` is not null here, because MakeEntity adds
  // nothing without it.
  for (const csWeakRef<iCelEntity>& e : entities)
    n += e.IsValid() && pl->GetEntity(e->GetID()) == e ? 1 : 0;
  return n;
}
