/*
 * Keeps the behaviour definitions parsed from XML, makes behaviours from them by name and carries
 * out their actions. A definition must be added before CreateBehaviour can find it. A behaviour
 * passes each action of a handler back to Run, which prints, sets a property or sends a message; a
 * sent message can reach another XML behaviour and so enter Run again.
 */
#include "entity/blxml/xml_behaviour_layer.h"

#include <cstdio>

#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "entity/api/init.h"
#include "entity/api/pc/properties.h"
#include "entity/blxml/xml_behaviour.h"

namespace {

constexpr const char* kMsgId = "cel.behaviourlayer.xml";
// Scripts that send messages back and forth forever stop at this depth.
constexpr int kMaxSendDepth = 16;

}  // namespace

iCelBehaviour* celXmlBehaviourLayer::CreateBehaviour(iCelEntity* entity, const char* name) {
  const Definition* found = Find(name);
  // Checked before anything is made, so a failure leaves the entity's present behaviour in place.
  if (!entity || !found) return nullptr;
  csRef<celXmlBehaviour> behaviour;
  behaviour.AttachNew(csPtr<celXmlBehaviour>(new celXmlBehaviour(this, found->def)));
  entity->SetBehaviour(behaviour);
  return behaviour;  // the entity holds it now
}

bool celXmlBehaviourLayer::DefineBehaviour(const csXmlSource& source, const pugi::xml_node& node,
                                           const void* owner) {
  auto def = std::make_shared<celXmlBehaviourDef>();
  std::string error;
  // The parser fills a separate object, so a definition that fails halfway never enters the list.
  if (!celParseXmlBehaviour(source, node, *def, error)) {
    Report(CS_REPORTER_SEVERITY_ERROR, error + "; behaviour not defined");
    return false;
  }
  // Names must be unique per owner only. Another owner may reuse a name, and its later definition
  // then hides the earlier one in Find.
  for (const Definition& d : definitions) {
    if (d.owner == owner && d.def->name == def->name) {
      Report(CS_REPORTER_SEVERITY_ERROR, source.Where(node) + ": behaviour '" + def->name +
                                             "' is already defined at line " +
                                             std::to_string(d.def->line));
      return false;
    }
  }
  definitions.push_back({owner, std::move(def)});
  return true;
}

void celXmlBehaviourLayer::RemoveBehaviours(const void* owner) {
  // Behaviours already made keep working, because they share ownership of their definition.
  std::erase_if(definitions, [owner](const Definition& d) { return d.owner == owner; });
}

const celXmlBehaviourLayer::Definition* celXmlBehaviourLayer::Find(const char* name) const {
  if (!name) return nullptr;
  // Newest first: once an owner's definitions are removed, an older one of the same name is found
  // again.
  for (auto it = definitions.rbegin(); it != definitions.rend(); ++it)
    if (it->def->name == name) return &*it;
  return nullptr;
}

iCelPlLayer* celXmlBehaviourLayer::PhysicalLayer() {
  // Looked up on first use and then kept; a failed lookup is tried again at the next call.
  if (!pl) pl = csRef<iCelPlLayer>(csQueryRegistry<iCelPlLayer>(object_reg));
  return pl;
}

void celXmlBehaviourLayer::Report(int severity, const std::string& text) {
  csReport(object_reg, severity, kMsgId, "%s", text.c_str());
}

void celXmlBehaviourLayer::Run(const celXmlAction& action, const celXmlBehaviourDef& def) {
  auto where = [&] { return def.file + ":" + std::to_string(action.line) + ": "; };
  if (action.kind == celXmlAction::Kind::Print) {
    // The text is the map's: escape what a terminal would act on.
    std::printf("%s\n", csTerminalSafe(action.text.c_str()).c_str());
    return;
  }
  iCelPlLayer* layer = PhysicalLayer();
  // The target is looked up by name at each run, so a script may name an entity that is created
  // later.
  iCelEntity* target = layer ? layer->FindEntity(action.entity.c_str()) : nullptr;
  if (!target) {
    Report(CS_REPORTER_SEVERITY_WARNING,
           where() + "behaviour '" + def.name + "': no entity '" + action.entity + "'");
    return;
  }
  if (action.kind == celXmlAction::Kind::SetProperty) {
    csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(target));
    if (!properties) {
      Report(CS_REPORTER_SEVERITY_WARNING,
             where() + "entity '" + action.entity + "' has no pcproperties");
      return;
    }
    properties->SetProperty(action.name.c_str(), action.value);
    return;
  }
  // Any action that is neither Print nor SetProperty is sent as a message. The depth is counted
  // for the whole layer, so loops across several behaviours are caught too: with 16 sends still
  // under way, the next is dropped.
  if (sendDepth >= kMaxSendDepth) {
    Report(CS_REPORTER_SEVERITY_ERROR, where() + "behaviour '" + def.name + "': message '" +
                                           action.name + "' not sent, the scripts loop");
    return;
  }
  ++sendDepth;
  // Returns only after the target's behaviour has run, so nested sends see the raised depth.
  celSendMessage(layer, target, action.name.c_str(), nullptr);
  --sendDepth;
}

void celRegisterXmlBehaviourPlugin() {
  csPluginCatalogue::Add("cel.behaviourlayer.xml", [](iObjectRegistry* reg) {
    return csPtr<iBase>(static_cast<iCelBlLayer*>(new celXmlBehaviourLayer(reg)));
  });
}
