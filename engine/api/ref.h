// Intrusive reference counting and interface queries shared by every engine
// and entity-layer object: iBase, csRef, csPtr, csWeakRef and the
// scfImplementation base that implements iBase once for a class.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

using scfInterfaceID = unsigned;
using scfInterfaceVersion = int;

// One process-wide id per interface name.
scfInterfaceID scfGetInterfaceID(const char* name);

constexpr scfInterfaceVersion SCF_VERSION_MAKE(int major, int minor, int micro) {
  return (major << 24) | (minor << 16) | micro;
}

// A request for version `wanted` is met by an implementation of version
// `have` when the major numbers agree and the implementation is not older.
constexpr bool scfCompatibleVersion(scfInterfaceVersion wanted, scfInterfaceVersion have) {
  return ((wanted & 0xff000000) == (have & 0xff000000)) &&
         ((wanted & 0x00ffffff) <= (have & 0x00ffffff));
}

#define SCF_INTERFACE_COMMON(Name, Major, Minor, Micro)        \
  static const char* InterfaceName() { return #Name; }         \
  static scfInterfaceID InterfaceID() {                        \
    static const scfInterfaceID id = scfGetInterfaceID(#Name); \
    return id;                                                 \
  }                                                            \
  static constexpr scfInterfaceVersion InterfaceVersion() {    \
    return SCF_VERSION_MAKE(Major, Minor, Micro);              \
  }

// Declares an interface that derives directly from iBase.
#define SCF_INTERFACE(Name, Major, Minor, Micro)  \
  SCF_INTERFACE_COMMON(Name, Major, Minor, Micro) \
  using scfParent = iBase;

// Declares an interface that extends another interface.
#define SCF_INTERFACE_EXTENDS(Name, Parent, Major, Minor, Micro) \
  SCF_INTERFACE_COMMON(Name, Major, Minor, Micro)                \
  using scfParent = Parent;

struct iBase {
  SCF_INTERFACE_COMMON(iBase, 1, 0, 0)
  using scfParent = void;

  virtual ~iBase() = default;
  virtual void IncRef() = 0;
  virtual void DecRef() = 0;
  virtual int GetRefCount() = 0;
  // The interface `id` at a version compatible with `version`, with one
  // reference added for the caller; null when the object has none.
  virtual void* QueryInterface(scfInterfaceID id, scfInterfaceVersion version) = 0;
  // Weak references register the address of their pointer here; it is set
  // to null when the object dies.
  virtual void AddRefOwner(void** ref_owner) = 0;
  virtual void RemoveRefOwner(void** ref_owner) = 0;
};

// A pointer whose reference is handed over to the csRef that receives it.
template <class T>
class csPtr {
 public:
  explicit csPtr(T* p = nullptr) : obj(p) {}
  template <class U>
  csPtr(csPtr<U>&& other) : obj(other.Release()) {}
  csPtr(const csPtr&) = delete;
  csPtr(csPtr&& other) noexcept : obj(other.Release()) {}
  ~csPtr() {
    if (obj) obj->DecRef();
  }
  T* Release() { return std::exchange(obj, nullptr); }
  bool IsValid() const { return obj != nullptr; }

 private:
  T* obj;
};

template <class T>
class csRef {
 public:
  csRef() = default;
  csRef(std::nullptr_t) {}
  csRef(T* p) : obj(p) {
    if (obj) obj->IncRef();
  }
  template <class U>
  csRef(csPtr<U>&& p) : obj(p.Release()) {}
  csRef(csPtr<T>&& p) : obj(p.Release()) {}
  csRef(const csRef& other) : csRef(other.obj) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  csRef(const csRef<U>& other) : csRef(static_cast<T*>(other)) {}
  csRef(csRef&& other) noexcept : obj(std::exchange(other.obj, nullptr)) {}
  ~csRef() {
    if (obj) obj->DecRef();
  }

  csRef& operator=(T* p) {
    if (p) p->IncRef();
    T* old = std::exchange(obj, p);
    if (old) old->DecRef();
    return *this;
  }
  csRef& operator=(const csRef& other) { return *this = other.obj; }
  csRef& operator=(csRef&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(obj, std::exchange(other.obj, nullptr));
      if (old) old->DecRef();
    }
    return *this;
  }
  template <class U>
  csRef& operator=(csPtr<U>&& p) {
    T* old = std::exchange(obj, p.Release());
    if (old) old->DecRef();
    return *this;
  }
  csRef& operator=(std::nullptr_t) {
    Invalidate();
    return *this;
  }

  // Takes over a reference the caller already owns, without adding one.
  void AttachNew(csPtr<T>&& p) { *this = std::move(p); }
  void Invalidate() {
    if (T* old = std::exchange(obj, nullptr)) old->DecRef();
  }
  bool IsValid() const { return obj != nullptr; }
  T* operator->() const { return obj; }
  T& operator*() const { return *obj; }
  operator T*() const { return obj; }

 private:
  T* obj = nullptr;
};

template <class T>
class csWeakRef {
 public:
  csWeakRef() = default;
  csWeakRef(T* p) { Set(p); }
  csWeakRef(const csRef<T>& r) { Set(r); }
  csWeakRef(const csWeakRef& other) { Set(other.obj); }
  ~csWeakRef() { Unlink(); }
  csWeakRef& operator=(T* p) {
    if (p != obj) {
      Unlink();
      Set(p);
    }
    return *this;
  }
  csWeakRef& operator=(const csWeakRef& other) { return *this = other.obj; }
  csWeakRef& operator=(const csRef<T>& r) { return *this = static_cast<T*>(r); }
  bool IsValid() const { return obj != nullptr; }
  T* operator->() const { return obj; }
  operator T*() const { return obj; }

 private:
  void Set(T* p) {
    obj = p;
    if (obj) obj->AddRefOwner(reinterpret_cast<void**>(&obj));
  }
  void Unlink() {
    if (obj) obj->RemoveRefOwner(reinterpret_cast<void**>(&obj));
    obj = nullptr;
  }
  T* obj = nullptr;
};

namespace scf_detail {
template <class I>
void* QueryChain(I* self, scfInterfaceID id, scfInterfaceVersion version) {
  if (id == I::InterfaceID() && scfCompatibleVersion(version, I::InterfaceVersion())) return self;
  if constexpr (std::is_same_v<typename I::scfParent, void>) {
    return nullptr;
  } else {
    return QueryChain<typename I::scfParent>(self, id, version);
  }
}
}  // namespace scf_detail

// Implements iBase for `Class`, answering queries for each of `Interfaces`
// and the interfaces they extend. Interfaces derive virtually from iBase, so
// the object has exactly one iBase.
template <class Class, class... Interfaces>
class scfImplementation : public Interfaces... {
 public:
  scfImplementation() = default;
  scfImplementation(const scfImplementation&) = delete;
  scfImplementation& operator=(const scfImplementation&) = delete;
  ~scfImplementation() override { ClearRefOwners(); }

  void IncRef() override { ++scfRefCount; }
  void DecRef() override {
    if (scfRefCount == 1) {
      ClearRefOwners();
      delete this;
      return;
    }
    --scfRefCount;
  }
  int GetRefCount() override { return scfRefCount; }
  void* QueryInterface(scfInterfaceID id, scfInterfaceVersion version) override {
    void* found = nullptr;
    ((found = found ? found : scf_detail::QueryChain<Interfaces>(this, id, version)), ...);
    if (found) IncRef();
    return found;
  }
  void AddRefOwner(void** ref_owner) override {
    auto at = std::lower_bound(scfWeakRefOwners.begin(), scfWeakRefOwners.end(), ref_owner);
    if (at == scfWeakRefOwners.end() || *at != ref_owner) scfWeakRefOwners.insert(at, ref_owner);
  }
  void RemoveRefOwner(void** ref_owner) override {
    auto at = std::lower_bound(scfWeakRefOwners.begin(), scfWeakRefOwners.end(), ref_owner);
    if (at != scfWeakRefOwners.end() && *at == ref_owner) scfWeakRefOwners.erase(at);
  }

 protected:
  void ClearRefOwners() {
    for (void** owner : scfWeakRefOwners) *owner = nullptr;
    scfWeakRefOwners.clear();
  }

 private:
  int scfRefCount = 1;
  std::vector<void**> scfWeakRefOwners;
};

// The interface T of `obj` with a reference added, or an empty pointer.
template <class T>
csPtr<T> scfQueryInterface(iBase* obj) {
  if (!obj) return csPtr<T>(nullptr);
  return csPtr<T>(static_cast<T*>(obj->QueryInterface(T::InterfaceID(), T::InterfaceVersion())));
}
