/*
 * Keeps the list of live entities, builds them from property classes and behaviours, and passes
 * frame events on to registered listeners. Creation runs through CreateEntityV(), which draws on
 * factories loaded beforehand. Removal has two stages: an entity leaves the list at once, but
 * while a message or callback is being delivered its teardown waits for the outermost
 * EndDelivery(). Initialize() comes first, since loading factories and hooking into the frame both
 * depend on the registry pointer it receives.
 */
#include "entity/core/physical_layer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/api/reporter.h"

namespace {

constexpr const char* kMsgId = "cel.physicallayer";

// One string registry for the whole process, so message ids stay valid
// across physical layers (tests make several in one run).
struct StringRegistry {
  // Looked up by string_view, so a known id costs no allocation.
  struct Hash {
    using is_transparent = void;
    // Lookup by string_view needs both this transparent hash and the std::equal_to<> in the map;
    // with either one missing, find() would require a std::string.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, csStringID, Hash, std::equal_to<>> ids;
  // Indexed by id, so it must grow in step with `ids`: the first string gets 0, the next new one
  // 1.
  std::vector<std::string> strings;
};

StringRegistry& Strings() {
  static StringRegistry registry;
  return registry;
}

}  // namespace

// Entities go first, while the callback lists and the registry pointer still exist, because
// clearing an entity can call back into the layer.
celPlLayer::~celPlLayer() {
  RemoveEntities();
  removedDuringDelivery.clear();
  if (csRef<iEventQueue> q = csQueryRegistry<iEventQueue>(object_reg)) q->RemoveListener(this);
  if (csRef<iStateDumpRegistry> d = csQueryRegistry<iStateDumpRegistry>(object_reg))
    d->RemoveDumper(this);
}

// The event queue is required, as frame callbacks depend on it, and its absence fails before
// anything is registered. The dump registry is optional.
bool celPlLayer::Initialize(iObjectRegistry* reg) {
  object_reg = reg;
  csRef<iEventQueue> q(csQueryRegistry<iEventQueue>(reg));
  if (!q) return false;
  frameLogic = csEventNameRegistry::GetID(reg, csevents::kFrameLogic);
  frame3D = csEventNameRegistry::GetID(reg, csevents::kFrame3D);
  frame2D = csEventNameRegistry::GetID(reg, csevents::kFrame2D);
  q->RegisterListener(this, frameLogic);
  q->RegisterListener(this, frame3D);
  q->RegisterListener(this, frame2D);
  if (csRef<iStateDumpRegistry> d = csQueryRegistry<iStateDumpRegistry>(reg)) d->AddDumper(this);
  return true;
}

csPtr<iCelEntity> celPlLayer::CreateEntity(const char* name, iCelBlLayer* bl,
                                           const char* behaviourName, ...) {
  va_list args;
  va_start(args, behaviourName);
  csPtr<iCelEntity> entity = CreateEntityV(name, bl, behaviourName, args);
  va_end(args);
  return entity;
}

// The variable arguments are property class names and must end with a null const char*, which
// stops the loop. If a class or the behaviour can't be made, the half-built entity is removed
// again and the result is null.
csPtr<iCelEntity> celPlLayer::CreateEntityV(const char* name, iCelBlLayer* bl,
                                            const char* behaviourName, va_list args) {
  csRef<celEntity> entity;
  entity.AttachNew(csPtr<celEntity>(new celEntity(nextEntityId++, name)));
  // Listed before it is complete, so the failure paths below can use RemoveEntity().
  entities.push_back(entity);
  while (const char* pcName = va_arg(args, const char*)) {
    if (!CreatePropertyClass(entity, pcName)) {
      csReport(object_reg, CS_REPORTER_SEVERITY_WARNING, kMsgId,
               "entity '%s': no property class factory '%s'", name ? name : "", pcName);
      RemoveEntity(entity);
      return csPtr<iCelEntity>(nullptr);
    }
  }
  // The behaviour comes after the property classes, so they are already attached when it is
  // created.
  if (bl && behaviourName && !bl->CreateBehaviour(entity, behaviourName)) {
    RemoveEntity(entity);
    return csPtr<iCelEntity>(nullptr);
  }
  // The returned csPtr hands one reference to the caller. This adds it, because the local csRef
  // gives its own up on return and the list keeps another.
  entity->IncRef();
  return csPtr<iCelEntity>(static_cast<celEntity*>(entity));
}

void celPlLayer::RemoveEntity(iCelEntity* entity) {
  auto it = std::find_if(entities.begin(), entities.end(),
                         [&](const csRef<celEntity>& e) { return e == entity; });
  if (it == entities.end()) return;  // already removed
  // The reference is moved out and the slot erased before teardown, so a nested RemoveEntity() for
  // the same entity finds nothing and returns, and the list is consistent if clearing removes
  // others.
  csRef<celEntity> gone = std::move(*it);
  entities.erase(it);
  Destroy(std::move(gone));
}

// Reads the last element afresh in each round, because tearing down one entity may remove others
// too.
void celPlLayer::RemoveEntities() {
  while (!entities.empty()) RemoveEntity(entities.back());
}

void celPlLayer::Destroy(csRef<celEntity> entity) {
  if (deliveryDepth > 0) {
    // Something on the call stack may still use the entity or one of its
    // property classes: take it out of play now, tear it down afterwards.
    removedDuringDelivery.push_back(std::move(entity));
    return;
  }
  entity->Clear();
}

void celPlLayer::EndDelivery() {
  // Deliveries nest, and an inner one ending must not tear down what an outer one may still use.
  // With depth 2, the first call returns here and the second does the clearing.
  if (--deliveryDepth > 0) return;
  // Clearing may remove more entities; they land in the list again only if
  // a delivery starts meanwhile, so loop until it stays empty.
  while (!removedDuringDelivery.empty()) {
    std::vector<csRef<celEntity>> batch;
    // Swapping leaves the member empty, so entities queued while this batch is cleared don't
    // disturb the loop over it.
    batch.swap(removedDuringDelivery);
    for (auto& e : batch) e->Clear();
  }
}

// Names need not be unique: the list is in creation order, so the oldest match wins.
iCelEntity* celPlLayer::FindEntity(const char* name) {
  if (!name) return nullptr;
  for (auto& e : entities)
    if (std::strcmp(e->GetName(), name) == 0) return e;
  return nullptr;
}

iCelEntity* celPlLayer::GetEntity(unsigned id) {
  for (auto& e : entities)
    if (e->GetID() == id) return e;
  return nullptr;
}

bool celPlLayer::LoadPropertyClassFactory(const char* factoryId) {
  csRef<iCelPropertyClassFactory> factory(
      csLoadPlugin<iCelPropertyClassFactory>(object_reg, factoryId));
  if (!factory) return false;
  // Keyed by the name the factory gives itself, not by `factoryId`; a later factory with the same
  // name replaces the earlier one.
  factories[factory->GetName()] = factory;
  return true;
}

iCelPropertyClass* celPlLayer::CreatePropertyClass(iCelEntity* entity, const char* name) {
  auto it = name ? factories.find(name) : factories.end();
  // Attaching needs celEntity's own AddPropertyClass(), so another implementation of iCelEntity is
  // refused with null, as is an unknown or null name.
  auto* owner = dynamic_cast<celEntity*>(entity);
  if (it == factories.end() || !owner) return nullptr;
  csRef<iCelPropertyClass> pc(it->second->CreatePropertyClass());
  if (!pc) return nullptr;
  pc->SetEntity(entity);
  owner->AddPropertyClass(pc);
  return pc;
}

// Refuses null and a layer already registered. Two layers with equal names are both accepted, and
// FindBehaviourLayer() then returns the earlier one.
bool celPlLayer::RegisterBehaviourLayer(iCelBlLayer* bl) {
  if (!bl) return false;
  for (auto& l : behaviourLayers)
    if (l == bl) return false;
  behaviourLayers.emplace_back(bl);
  return true;
}

iCelBlLayer* celPlLayer::FindBehaviourLayer(const char* name) {
  for (auto& l : behaviourLayers)
    if (name && std::strcmp(l->GetName(), name) == 0) return l;
  return nullptr;
}

csStringID celPlLayer::FetchStringID(const char* str) {
  StringRegistry& reg = Strings();
  // Null and "" count as the same string and share an id.
  std::string_view key = str ? str : "";
  auto found = reg.ids.find(key);
  if (found != reg.ids.end()) return found->second;
  // The id is the index the string is about to take, so it has to be read before the push below.
  auto id = static_cast<csStringID>(reg.strings.size());
  reg.ids.emplace(std::string(key), id);
  reg.strings.emplace_back(key);
  return id;
}

const char* celPlLayer::FetchString(csStringID id) {
  StringRegistry& reg = Strings();
  return id < reg.strings.size() ? reg.strings[id].c_str() : nullptr;
}

void celPlLayer::CallbackEveryFrame(iCelTimerListener* listener, int where) {
  if (where < 0 || where >= kCallbackPoints || !listener) return;
  auto& list = callbacks[where];
  // Registering twice at one point has no further effect, but a listener may sit at several points
  // and is ticked at each.
  if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void celPlLayer::RemoveCallbackEveryFrame(iCelTimerListener* listener, int where) {
  if (where < 0 || where >= kCallbackPoints) return;
  for (auto& l : callbacks[where])
    if (l == listener) l = nullptr;
  // Erasing during a run would shift later listeners under the index loop in RunCallbacks() and
  // make it skip one, so the null stays until the run is over.
  if (runningCallbacks == 0) std::erase(callbacks[where], nullptr);
}

void celPlLayer::RunCallbacks(int where) {
  ++runningCallbacks;
  // Ticks count as a delivery, so an entity removed by a listener is torn down in EndDelivery(),
  // after the loop.
  BeginDelivery();
  auto& list = callbacks[where];
  // Index loop: callbacks may add listeners (new entities) as they run; a
  // listener added now first runs next frame.
  for (size_t i = 0, n = list.size(); i < n; ++i)
    if (iCelTimerListener* l = list[i]) l->TickEveryFrame();
  EndDelivery();
  if (--runningCallbacks == 0)
    for (auto& l : callbacks) std::erase(l, nullptr);
}

bool celPlLayer::HandleEvent(iEvent& ev) {
  if (ev.Name == frameLogic)
    RunCallbacks(CEL_EVENT_PRE);
  else if (ev.Name == frame3D)
    RunCallbacks(CEL_EVENT_VIEW);
  else if (ev.Name == frame2D)
    RunCallbacks(CEL_EVENT_POST);
  // Reports the event as not consumed, so other listeners receive the frame events too.
  return false;
}

void celPlLayer::DumpState(nlohmann::json& root) {
  nlohmann::json& list = root["entities"];
  for (auto& e : entities) {
    nlohmann::json item;
    item["id"] = e->GetID();
    item["name"] = e->GetName();
    if (iCelBehaviour* b = e->GetBehaviour()) item["behaviour"] = b->GetName();
    nlohmann::json classes = nlohmann::json::array();
    for (size_t i = 0; i < e->GetCount(); ++i) classes.push_back(e->Get(i)->GetName());
    item["classes"] = classes;
    // Each property class writes its own keys into the entity's object, as the billboard does with
    // "billboard".
    for (size_t i = 0; i < e->GetCount(); ++i) e->Get(i)->DumpState(item);
    list.push_back(std::move(item));
  }
}

bool celSendMessage(iCelPlLayer* pl, iCelEntity* entity, const char* msg, iCelPropertyClass* pc,
                    iCelParameterBlock* params) {
  if (!entity) return false;
  // Holds a reference, so the behaviour outlives a message that makes the entity drop it.
  csRef<iCelBehaviour> behaviour(entity->GetBehaviour());
  if (!behaviour) return false;
  if (pl) pl->BeginDelivery();
  // The behaviour's return value is dropped; callers learn just whether the message was handled,
  // and false also covers a missing entity or behaviour.
  celData ret;
  bool handled = behaviour->SendMessage(msg, pc, ret, params);
  if (pl) pl->EndDelivery();
  return handled;
}
