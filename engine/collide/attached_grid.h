// The bounds of the attached colliders (the characters') in square columns
// over the ground plane, each column's entries side by side in memory.
//
// Bullet's tree of moving objects holds a thousand characters in nodes
// spread over the heap; a search through it reads a dozen or more of them
// that no other query touched lately, each a cache miss. Here a search
// reads the one to four columns under its box.
// Engine-internal.
#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

struct btBroadphaseProxy;

namespace kelvox::collide {

class AttachedGrid {
 public:
  AttachedGrid();

  // Puts collider `id` with these bounds in the grid, or moves it there.
  // Ids are small numbers the caller hands out and reuses.
  void Place(uint32_t id, const btBroadphaseProxy* proxy, const btVector3& min,
             const btVector3& max);
  void Remove(uint32_t id);
  size_t Count() const { return count; }

  struct Found {
    btVector3 min, max;
    const btBroadphaseProxy* proxy;
    uint32_t id;
  };
  // Appends the colliders whose bounds meet the box, each once, by id.
  void Collect(const btVector3& min, const btVector3& max, std::vector<Found>& out);

 private:
  // Seven numbers, so that a column's list reads in few cache lines.
  struct Entry {
    btScalar minX, minZ, maxX, maxZ, minY, maxY;
    uint32_t id;
  };
  // Where a collider is: the columns it spans, and its place in each list.
  struct Record {
    const btBroadphaseProxy* proxy = nullptr;
    bool placed = false;
    int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    uint32_t lists[4] = {};
    uint32_t slots[4] = {};
    int listsUsed = 0;
    uint32_t seen = 0;
  };
  uint32_t ListOf(int x, int z) const;
  void Insert(uint32_t id, uint32_t list, const Entry& entry);
  void Erase(Record& record);
  bool Large(const Record& r) const { return r.x1 - r.x0 > 1 || r.z1 - r.z0 > 1; }

  // Lists of the hashed columns; the last one holds the colliders that
  // span more than two columns a side.
  std::vector<std::vector<Entry>> lists;
  std::vector<Record> records;
  size_t count = 0;
  uint32_t stamp = 0;
};

}  // namespace kelvox::collide
