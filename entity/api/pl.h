// The physical layer: entities, their property classes and behaviours,
// message ids and the per-frame callbacks.
#pragma once

#include <vector>

#include "engine/api/objreg.h"
#include "entity/api/behaviour.h"
#include "entity/api/propclass.h"

struct iSector;
struct csVector3;
class csBox3;

struct iCelPropertyClassList {
  virtual ~iCelPropertyClassList() = default;
  virtual size_t GetCount() const = 0;
  virtual iCelPropertyClass* Get(size_t index) const = 0;
  virtual iCelPropertyClass* FindByName(const char* name) const = 0;
  // The first property class offering the interface, with a reference added.
  virtual void* FindByInterface(scfInterfaceID id, scfInterfaceVersion version) const = 0;
};

struct iCelEntity : public virtual iBase {
  SCF_INTERFACE(iCelEntity, 0, 0, 3)
  virtual const char* GetName() const = 0;
  virtual void SetName(const char* name) = 0;
  virtual unsigned GetID() const = 0;
  virtual iCelPropertyClassList* GetPropertyClassList() = 0;
  // The entity takes its own reference to the behaviour.
  virtual void SetBehaviour(iCelBehaviour* behaviour) = 0;
  virtual iCelBehaviour* GetBehaviour() = 0;
};

struct iCelEntityList : public virtual iBase {
  SCF_INTERFACE(iCelEntityList, 0, 0, 1)
  virtual size_t GetCount() const = 0;
  virtual iCelEntity* Get(size_t index) const = 0;
};

// Receives the physical layer's per-frame callbacks.
struct iCelTimerListener : public virtual iBase {
  SCF_INTERFACE(iCelTimerListener, 0, 0, 1)
  virtual void TickEveryFrame() = 0;
};

// Callback points within a frame.
enum { CEL_EVENT_PRE = 0, CEL_EVENT_VIEW = 1, CEL_EVENT_POST = 2 };

struct iCelPlLayer : public virtual iBase {
  SCF_INTERFACE(iCelPlLayer, 0, 3, 2)

  // Makes an entity with a behaviour and property classes. The variable
  // arguments are property class names ended by a null name. Null when a
  // property class or the behaviour cannot be made.
  virtual csPtr<iCelEntity> CreateEntity(const char* name, iCelBlLayer* bl,
                                         const char* behaviourName, ...) = 0;
  virtual csPtr<iCelEntity> CreateEntityV(const char* name, iCelBlLayer* bl,
                                          const char* behaviourName, va_list args) = 0;
  // Takes the entity out of play. During a message delivery that may still
  // use it, its destruction waits until the delivery has returned.
  virtual void RemoveEntity(iCelEntity* entity) = 0;
  virtual void RemoveEntities() = 0;
  virtual iCelEntity* FindEntity(const char* name) = 0;
  virtual iCelEntity* GetEntity(unsigned id) = 0;
  virtual size_t GetEntityCount() const = 0;
  virtual iCelEntity* GetEntityByIndex(size_t index) const = 0;

  virtual bool LoadPropertyClassFactory(const char* factoryId) = 0;
  // Adds a property class to an entity; borrowed, null when unknown.
  virtual iCelPropertyClass* CreatePropertyClass(iCelEntity* entity, const char* name) = 0;

  virtual bool RegisterBehaviourLayer(iCelBlLayer* bl) = 0;
  virtual iCelBlLayer* FindBehaviourLayer(const char* name) = 0;

  // One id per string for the whole run of the program.
  virtual csStringID FetchStringID(const char* str) = 0;
  virtual const char* FetchString(csStringID id) = 0;

  virtual void CallbackEveryFrame(iCelTimerListener* listener, int where) = 0;
  virtual void RemoveCallbackEveryFrame(iCelTimerListener* listener, int where) = 0;

  // Entities whose mesh lies within `radius` of `pos` in `sector`, or meets
  // `box`. Hidden meshes count only when `includeHidden` is set.
  virtual csPtr<iCelEntityList> FindNearbyEntities(iSector* sector, const csVector3& pos,
                                                   float radius, bool includeHidden) = 0;
  virtual csPtr<iCelEntityList> FindNearbyEntities(iSector* sector, const csBox3& box,
                                                   bool includeHidden) = 0;

  // Message delivery: behaviours are called between Begin/EndDelivery so
  // that removals during the call are deferred.
  virtual void BeginDelivery() = 0;
  virtual void EndDelivery() = 0;
  virtual iObjectRegistry* GetObjectRegistry() = 0;
};

// The property class of `entity` offering T, with a reference, or empty.
template <class T>
csPtr<T> celQueryPropertyClassEntity(iCelEntity* entity) {
  if (!entity) return csPtr<T>(nullptr);
  return csPtr<T>(static_cast<T*>(
      entity->GetPropertyClassList()->FindByInterface(T::InterfaceID(), T::InterfaceVersion())));
}

// Sends a message to the entity's behaviour, with removals deferred until it
// returns. False when there is no behaviour or it did not handle the message.
bool celSendMessage(iCelPlLayer* pl, iCelEntity* entity, const char* msg, iCelPropertyClass* pc,
                    iCelParameterBlock* params = nullptr);

namespace celInitializer {
// Adds the entity layer's plug-ins, then requests plug-ins like
// csInitializer::RequestPlugins.
bool RequestPlugins(iObjectRegistry* reg, ...);
}  // namespace celInitializer
