#include "engine/collide/shared_search.h"

#include <array>

#include "engine/collide/query_callbacks.h"

namespace kelvox::collide {
namespace {

// How much wider than the first query's box the shared area is: a frame's
// walk, a step up and settling a step down all stay inside it.
constexpr btScalar kShareMargin = 0.5f;
// Room for the objects of one area, set aside once.
constexpr size_t kLeavesReserved = 64;
// Depth of the walk's own stack; a deeper tree is left to Bullet's walk.
constexpr size_t kStackSize = 128;

// Calls `visit` with every leaf of `tree` whose bounds meet `box`, in the
// order Bullet's own aabbTest gives them, without the heap allocation its
// walk makes for every query.
template <class Visit>
void WalkTree(const btDbvt& tree, const btDbvtVolume& box, Visit&& visit) {
  if (!tree.m_root) return;
  std::array<const btDbvtNode*, kStackSize> stack;
  size_t size = 0;
  stack[size++] = tree.m_root;
  do {
    const btDbvtNode* n = stack[--size];
    if (!Intersect(n->volume, box)) continue;
    if (n->isleaf()) {
      visit(n);
    } else if (size + 2 <= kStackSize) {
      stack[size++] = n->childs[0];
      stack[size++] = n->childs[1];
    } else {
      // Deeper than any tree of a map: Bullet's own walk takes the rest.
      struct Leaf : btDbvt::ICollide {
        explicit Leaf(Visit& visit) : visit(visit) {}
        void Process(const btDbvtNode* leaf) override { visit(leaf); }
        Visit& visit;
      } leaf(visit);
      tree.collideTV(n->childs[0], box, leaf);
      tree.collideTV(n->childs[1], box, leaf);
    }
  } while (size > 0);
}

const btBroadphaseProxy* ProxyOf(const btDbvtNode* leaf) {
  return static_cast<const btBroadphaseProxy*>(leaf->data);
}

}  // namespace

void SharedSearch::AabbTest(btBroadphaseInterface& broadphase, const btVector3& boxMin,
                            const btVector3& boxMax, btBroadphaseAabbCallback& callback) {
  auto* dbvt = dynamic_cast<btDbvtBroadphase*>(&broadphase);
  if (!dbvt) {
    broadphase.aabbTest(boxMin, boxMax, callback);
    return;
  }
  const btDbvtVolume box = btDbvtVolume::FromMM(boxMin, boxMax);
  if (!on) {
    ++walks;
    auto report = [&callback](const btDbvtNode* leaf) { callback.process(ProxyOf(leaf)); };
    WalkTree(dbvt->m_sets[0], box, report);
    WalkTree(dbvt->m_sets[1], box, report);
    return;
  }
  if (!kept || of != &broadphase || !area.Contain(box)) Gather(*dbvt, box);
  // An object that meets the box meets the area too; every query reads the
  // list in the order it was gathered.
  for (const Leaf& leaf : leaves)
    if (Intersect(leaf.volume, box)) callback.process(leaf.proxy);
}

void SharedSearch::Gather(const btDbvtBroadphase& broadphase, const btDbvtVolume& box) {
  ++walks;
  if (leaves.capacity() == 0) {
    leaves.reserve(kLeavesReserved);
    found.reserve(kLeavesReserved);
  }
  leaves.clear();
  found.clear();
  area = box;
  area.Expand(btVector3(kShareMargin, kShareMargin, kShareMargin));
  grid.Collect(area.Mins(), area.Maxs(), found);
  for (const AttachedGrid::Found& f : found)
    leaves.push_back({btDbvtVolume::FromMM(f.min, f.max), f.proxy});
  // Attached colliders left unmoved since the map was settled are in the
  // tree of unmoving objects too; the grid gave them already.
  auto keep = [this](const btDbvtNode* leaf) {
    const btBroadphaseProxy* proxy = ProxyOf(leaf);
    if (proxy->m_collisionFilterGroup != kAttachedGroup) leaves.push_back({leaf->volume, proxy});
  };
  // Only attached colliders move, so the tree of moving objects holds
  // nothing else; should it ever hold more objects than the grid, the
  // others are looked for there too.
  if (static_cast<size_t>(broadphase.m_sets[0].m_leaves) > grid.Count())
    WalkTree(broadphase.m_sets[0], area, keep);
  WalkTree(broadphase.m_sets[1], area, keep);
  of = &broadphase;
  kept = true;
}

}  // namespace kelvox::collide
