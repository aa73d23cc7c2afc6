// The physical layer plug-in ("cel.physicallayer").
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/api/dump.h"
#include "engine/api/event.h"
#include "engine/api/plugin.h"
#include "entity/api/pl.h"
#include "entity/core/entity.h"
#include "entity/core/entity_list.h"

// Entities, factories and behaviour layers are held by reference, frame listeners by plain
// pointer. The two counters guard against changes from inside a callback: one delays entity
// teardown, the other delays compacting the listener lists.
class celPlLayer
    : public scfImplementation<celPlLayer, iCelPlLayer, iComponent, iEventHandler, iStateDumper> {
 public:
  celPlLayer() = default;
  ~celPlLayer() override;

  bool Initialize(iObjectRegistry* reg) override;

  csPtr<iCelEntity> CreateEntity(const char* name, iCelBlLayer* bl, const char* behaviourName,
                                 ...) override;
  csPtr<iCelEntity> CreateEntityV(const char* name, iCelBlLayer* bl, const char* behaviourName,
                                  va_list args) override;
  void RemoveEntity(iCelEntity* entity) override;
  void RemoveEntities() override;
  iCelEntity* FindEntity(const char* name) override;
  iCelEntity* GetEntity(unsigned id) override;
  size_t GetEntityCount() const override { return entities.size(); }
  // An index past the end gives null. Removing an entity shifts the later ones down, so an index
  // is not a lasting handle; use the id for that.
  iCelEntity* GetEntityByIndex(size_t index) const override {
    return index < entities.size() ? static_cast<iCelEntity*>(entities[index]) : nullptr;
  }

  bool LoadPropertyClassFactory(const char* factoryId) override;
  iCelPropertyClass* CreatePropertyClass(iCelEntity* entity, const char* name) override;

  bool RegisterBehaviourLayer(iCelBlLayer* bl) override;
  iCelBlLayer* FindBehaviourLayer(const char* name) override;

  csStringID FetchStringID(const char* str) override;
  const char* FetchString(csStringID id) override;

  void CallbackEveryFrame(iCelTimerListener* listener, int where) override;
  void RemoveCallbackEveryFrame(iCelTimerListener* listener, int where) override;

  csPtr<iCelEntityList> FindNearbyEntities(iSector* sector, const csVector3& pos, float radius,
                                           bool includeHidden) override;
  csPtr<iCelEntityList> FindNearbyEntities(iSector* sector, const csBox3& box,
                                           bool includeHidden) override;

  // Every call needs a matching EndDelivery(); without it the depth stays above zero and removed
  // entities are never cleared.
  void BeginDelivery() override { ++deliveryDepth; }
  void EndDelivery() override;
  iObjectRegistry* GetObjectRegistry() override { return object_reg; }

  bool HandleEvent(iEvent& ev) override;
  void DumpState(nlohmann::json& root) override;

 private:
  // Must exceed each CEL_EVENT_ value passed to RunCallbacks(), which indexes `callbacks` without
  // a range check.
  static constexpr int kCallbackPoints = 3;
  void RunCallbacks(int where);
  void Destroy(csRef<celEntity> entity);

  iObjectRegistry* object_reg = nullptr;
  std::vector<csRef<celEntity>> entities;
  // Already out of `entities`, so lookups no longer find them; these references keep them alive
  // until EndDelivery() clears them.
  std::vector<csRef<celEntity>> removedDuringDelivery;
  std::map<std::string, csRef<iCelPropertyClassFactory>> factories;
  std::vector<csRef<iCelBlLayer>> behaviourLayers;
  // Plain pointers: a listener removes itself before it dies. Removal while
  // callbacks run clears the slot; the list is compacted afterwards.
  std::vector<iCelTimerListener*> callbacks[kCallbackPoints];
  // A count rather than a flag, because a listener may trigger another run; slots are compacted
  // when the outermost one ends.
  int runningCallbacks = 0;
  int deliveryDepth = 0;
  // Goes up for each attempt to create an entity, even a failed one, so ids can have gaps.
  unsigned nextEntityId = 1;
  csEventID frameLogic = 0, frame3D = 0, frame2D = 0;
  celEntityListSource nearbyLists;
};
