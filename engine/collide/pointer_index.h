// A map from object addresses to pointers held in one flat array (open
// addressing, linear probing): a look-up reads one slot, where a node-based
// hash map reads a bucket and then a node elsewhere in memory. With a
// thousand characters moving every frame those are cache misses each.
// Engine-internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <class Key, class Value>
class csPointerIndex {
 public:
  // The value of `key`; null when it has none.
  Value* Find(const Key* key) const {
    if (count == 0) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
      const Slot& s = slots[i];
      if (s.key == key) return s.value;
      if (!s.key) return nullptr;
    }
  }

  // Sets the value of `key` (not null).
  void Set(const Key* key, Value* value) {
    if ((count + 1) * kLoadDivisor > slots.size()) Grow();
    size_t i = Home(key);
    while (slots[i].key && slots[i].key != key) i = (i + 1) & mask;
    if (!slots[i].key) ++count;
    slots[i] = {key, value};
  }

  void Erase(const Key* key) {
    if (count == 0) return;
    size_t i = Home(key);
    while (slots[i].key != key) {
      if (!slots[i].key) return;
      i = (i + 1) & mask;
    }
    // Later slots of the same run move back into the hole, so that every
    // key stays reachable from its home slot without markers of the dead.
    for (size_t next = (i + 1) & mask; slots[next].key; next = (next + 1) & mask) {
      const size_t home = Home(slots[next].key);
      // Whether `home` lies cyclically in (i, next]: then the key stays.
      const bool stays = i <= next ? (i < home && home <= next) : (i < home || home <= next);
      if (stays) continue;
      slots[i] = slots[next];
      i = next;
    }
    slots[i] = Slot();
    --count;
  }

  size_t Size() const { return count; }

 private:
  struct Slot {
    const Key* key = nullptr;
    Value* value = nullptr;
  };
  // Grows when more than this part of the slots would be in use.
  static constexpr size_t kLoadDivisor = 2;
  static constexpr size_t kFirstSize = 16;

  size_t Home(const Key* key) const {
    // Fibonacci hashing of the address: its low bits are alignment.
    const uint64_t h =
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> shift);
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots);
    slots.assign(old.empty() ? kFirstSize : old.size() * 2, Slot());
    mask = slots.size() - 1;
    shift = 64;
    for (size_t n = slots.size(); n > 1; n >>= 1) --shift;
    count = 0;
    for (const Slot& s : old)
      if (s.key) Set(s.key, s.value);
  }

  std::vector<Slot> slots;
  size_t mask = 0;
  unsigned shift = 64;
  size_t count = 0;
};
