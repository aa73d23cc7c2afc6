// The lists of entities that searches hand out. Nearby searches run every
// frame, so the physical layer keeps its last list and refills it once the
// caller has let go of it: a search allocates nothing in the steady state.
#pragma once

#include <vector>

#include "entity/api/pl.h"

class celEntityList : public scfImplementation<celEntityList, iCelEntityList> {
 public:
  size_t GetCount() const override { return items.size(); }
  iCelEntity* Get(size_t index) const override {
    return index < items.size() ? static_cast<iCelEntity*>(items[index]) : nullptr;
  }
  // A list kept for reuse lets go of its entities when its last user does,
  // as a list of its own would: a removed entity must not live on in it.
  void DecRef() override {
    if (kept && GetRefCount() == 2) items.clear();
    scfImplementation::DecRef();
  }

  std::vector<csRef<iCelEntity>> items;
  bool kept = false;  // held by a celEntityListSource for reuse
};

// Makes entity lists, refilling the last one when nobody holds it any more.
class celEntityListSource {
 public:
  celEntityListSource() = default;
  celEntityListSource(const celEntityListSource&) = delete;
  celEntityListSource& operator=(const celEntityListSource&) = delete;
  ~celEntityListSource() {
    if (last) last->kept = false;
  }

  csPtr<iCelEntityList> Make(const std::vector<iCelEntity*>& entities) {
    if (!last || last->GetRefCount() != 1) {
      if (last) last->kept = false;  // its user keeps it; it dies with them
      last.AttachNew(csPtr<celEntityList>(new celEntityList));
      last->kept = true;
    }
    last->items.assign(entities.begin(), entities.end());
    last->IncRef();
    return csPtr<iCelEntityList>(static_cast<celEntityList*>(last));
  }

 private:
  csRef<celEntityList> last;
};
