/*
 * Holds a list of reference-counted objects, each with an optional tag. Lookup and removal scan
 * from the newest entry back, so among objects offering the same interface the latest registered
 * is found. Each entry owns one reference, while both Get overloads return a borrowed pointer.
 */
#include <string>
#include <vector>

#include "engine/api/objreg.h"

namespace {

class ObjectRegistry : public scfImplementation<ObjectRegistry, iObjectRegistry> {
 public:
  ~ObjectRegistry() override { Clear(); }

  bool Register(iBase* obj, const char* tag) override {
    if (!obj) return false;
    if (tag && Get(tag)) return false;
    obj->IncRef();
    entries.push_back({obj, tag ? tag : ""});
    return true;
  }

  // A null tag matches the object's newest entry whatever its tag. One call removes one entry, so
  // an object registered twice needs two.
  void Unregister(iBase* obj, const char* tag) override {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->obj == obj && (!tag || it->tag == tag)) {
        iBase* gone = it->obj;
        // A reverse iterator's base lies one past its element, hence the std::next. The pointer
        // was saved first because erase destroys the entry.
        entries.erase(std::next(it).base());
        gone->DecRef();
        return;
      }
    }
  }

  iBase* Get(const char* tag) override {
    if (!tag) return nullptr;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->tag == tag) return it->obj;
    return nullptr;
  }

  iBase* Get(scfInterfaceID id, scfInterfaceVersion version) override {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (void* itf = it->obj->QueryInterface(id, version)) {
        it->obj->DecRef();  // the query's reference; the registry keeps its own
        (void)itf;
        return it->obj;
      }
    }
    return nullptr;
  }

  void Clear() override {
    // Services may look each other up while they shut down, so each one
    // leaves the list before it is released.
    while (!entries.empty()) {
      // Taking from the back releases objects in reverse order of registration.
      iBase* obj = entries.back().obj;
      entries.pop_back();
      obj->DecRef();
    }
  }

 private:
  struct Entry {
    iBase* obj;
    std::string tag;
  };
  std::vector<Entry> entries;
};

}  // namespace

csPtr<iObjectRegistry> csCreateObjectRegistry() {
  return csPtr<iObjectRegistry>(new ObjectRegistry);
}
