/*
 * Takes an entity apart in a fixed order and searches its property classes, where the first match
 * in creation order wins.
 */
#include "entity/core/entity.h"

#include <cstring>

void celEntity::Clear() {
  // The behaviour goes first: it may hold weak references to the classes.
  behaviour = nullptr;
  // Each class is detached while the list is still whole, before the first one is released.
  for (auto& pc : classes) pc->Detach();
  while (!classes.empty()) {
    // Out of the list before SetEntity(nullptr), so a lookup during that call cannot find it.
    csRef<iCelPropertyClass> pc = std::move(classes.back());
    classes.pop_back();
    pc->SetEntity(nullptr);
  }
}

iCelPropertyClass* celEntity::FindByName(const char* n) const {
  for (auto& pc : classes)
    if (std::strcmp(pc->GetName(), n) == 0) return pc;
  return nullptr;
}

void* celEntity::FindByInterface(scfInterfaceID itf, scfInterfaceVersion version) const {
  for (auto& pc : classes)
    if (void* found = pc->QueryInterface(itf, version)) return found;
  return nullptr;
}
