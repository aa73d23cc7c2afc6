// One entity: a name, an id, property classes in creation order, a behaviour.
#pragma once

#include <string>
#include <vector>

#include "entity/api/pl.h"

// Holds what makes up one entity and owns its property classes and behaviour through counted
// references. The property class list is the entity itself, inherited privately, so outside code
// reaches it through GetPropertyClassList and the list lives no longer than the entity. Classes
// are appended by AddPropertyClass, and the destructor runs Clear to release everything in order.
class celEntity : public scfImplementation<celEntity, iCelEntity>, private iCelPropertyClassList {
 public:
  // A null name is stored as an empty one, here and in SetName, so GetName never returns null.
  celEntity(unsigned id, const char* name) : id(id), name(name ? name : "") {}
  ~celEntity() override { Clear(); }

  const char* GetName() const override { return name.c_str(); }
  void SetName(const char* n) override { name = n ? n : ""; }
  unsigned GetID() const override { return id; }
  iCelPropertyClassList* GetPropertyClassList() override { return this; }
  void SetBehaviour(iCelBehaviour* b) override { behaviour = b; }
  iCelBehaviour* GetBehaviour() override { return behaviour; }

  void AddPropertyClass(iCelPropertyClass* pc) { classes.emplace_back(pc); }
  // Lets go of the behaviour and the property classes, newest first.
  void Clear();

  // iCelPropertyClassList
  size_t GetCount() const override { return classes.size(); }
  iCelPropertyClass* Get(size_t index) const override {
    return index < classes.size() ? static_cast<iCelPropertyClass*>(classes[index]) : nullptr;
  }
  iCelPropertyClass* FindByName(const char* n) const override;
  void* FindByInterface(scfInterfaceID itf, scfInterfaceVersion version) const override;

 private:
  unsigned id;
  std::string name;
  std::vector<csRef<iCelPropertyClass>> classes;
  csRef<iCelBehaviour> behaviour;
};
