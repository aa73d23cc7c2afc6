#include "engine/collide/attached_grid.h"

#include <algorithm>
#include <cmath>

namespace kelvox::collide {
namespace {

// A column's side: a few characters wide, so that a query's box meets one
// to four columns and a column holds a handful of characters.
constexpr btScalar kColumn = 4;
// Columns are hashed to this many lists (a power of two); columns that
// share a list only add entries that the bounds test turns away.
constexpr uint32_t kHashedLists = 1024;
constexpr uint32_t kLargeList = kHashedLists;

int ColumnOf(btScalar v) {
  // Far-off values stay in range; the bounds test decides anyway.
  const btScalar c = std::floor(v / kColumn);
  if (!(c == c)) return 0;
  return static_cast<int>(std::clamp(c, btScalar(-1e6), btScalar(1e6)));
}

}  // namespace

AttachedGrid::AttachedGrid() : lists(kHashedLists + 1) {}

uint32_t AttachedGrid::ListOf(int x, int z) const {
  const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u;
  return h & (kHashedLists - 1);
}

void AttachedGrid::Place(uint32_t id, const btBroadphaseProxy* proxy, const btVector3& min,
                         const btVector3& max) {
  if (id >= records.size()) records.resize(id + 1);
  Record& r = records[id];
  const int x0 = ColumnOf(min.x()), z0 = ColumnOf(min.z());
  const int x1 = ColumnOf(max.x()), z1 = ColumnOf(max.z());
  r.proxy = proxy;
  const Entry entry{min.x(), min.z(), max.x(), max.z(), min.y(), max.y(), id};
  if (r.placed && r.x0 == x0 && r.z0 == z0 && r.x1 == x1 && r.z1 == z1) {
    // The same columns: only the bounds change.
    for (int i = 0; i < r.listsUsed; ++i) lists[r.lists[i]][r.slots[i]] = entry;
    return;
  }
  if (r.placed) Erase(r);
  r.placed = true;
  ++count;
  r.x0 = x0, r.z0 = z0, r.x1 = x1, r.z1 = z1;
  if (Large(r)) {
    Insert(id, kLargeList, entry);
    return;
  }
  for (int x = x0; x <= x1; ++x)
    for (int z = z0; z <= z1; ++z) Insert(id, ListOf(x, z), entry);
}

void AttachedGrid::Insert(uint32_t id, uint32_t list, const Entry& entry) {
  Record& r = records[id];
  r.lists[r.listsUsed] = list;
  r.slots[r.listsUsed] = static_cast<uint32_t>(lists[list].size());
  ++r.listsUsed;
  lists[list].push_back(entry);
}

void AttachedGrid::Remove(uint32_t id) {
  if (id >= records.size() || !records[id].placed) return;
  Erase(records[id]);
}

void AttachedGrid::Erase(Record& r) {
  for (int i = 0; i < r.listsUsed; ++i) {
    std::vector<Entry>& list = lists[r.lists[i]];
    const uint32_t slot = r.slots[i];
    if (slot + 1 != list.size()) {
      // The last entry fills the gap; its record learns its new slot.
      list[slot] = list.back();
      Record& moved = records[list[slot].id];
      for (int j = 0; j < moved.listsUsed; ++j)
        if (moved.lists[j] == r.lists[i] && moved.slots[j] + 1 == list.size())
          moved.slots[j] = slot;
    }
    list.pop_back();
  }
  r.listsUsed = 0;
  r.placed = false;
  --count;
}

void AttachedGrid::Collect(const btVector3& min, const btVector3& max, std::vector<Found>& out) {
  if (count == 0) return;
  if (++stamp == 0) {
    // Once in four billion searches: no record may look seen already.
    for (Record& r : records) r.seen = 0;
    stamp = 1;
  }
  const size_t first = out.size();
  auto scan = [&](const std::vector<Entry>& list) {
    for (const Entry& e : list) {
      if (e.minX > max.x() || min.x() > e.maxX || e.minZ > max.z() || min.z() > e.maxZ ||
          e.minY > max.y() || min.y() > e.maxY)
        continue;
      Record& r = records[e.id];
      if (r.seen == stamp) continue;
      r.seen = stamp;
      out.push_back(
          {btVector3(e.minX, e.minY, e.minZ), btVector3(e.maxX, e.maxY, e.maxZ), r.proxy, e.id});
    }
  };
  const int x0 = ColumnOf(min.x()), z0 = ColumnOf(min.z());
  const int x1 = ColumnOf(max.x()), z1 = ColumnOf(max.z());
  const int64_t columns = (int64_t{x1} - x0 + 1) * (int64_t{z1} - z0 + 1);
  if (columns > static_cast<int64_t>(kHashedLists)) {
    // A box over more columns than there are lists: every list once.
    for (const std::vector<Entry>& list : lists) scan(list);
  } else {
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z) scan(lists[ListOf(x, z)]);
    scan(lists[kLargeList]);
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const Found& a, const Found& b) { return a.id < b.id; });
}

}  // namespace kelvox::collide
