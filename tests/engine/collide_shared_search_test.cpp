// Capsule queries near each other share one search of the broadphase, and
// the attached colliders are found through a grid of columns: what a query
// finds that way must be what its own search of Bullet's trees finds, also
// after colliders move, come and go between the queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "collide_world.h"
#include "engine/collide/attached_grid.h"
#include "engine/collide/collide_system.h"

namespace {

using kelvox::collide::AttachedGrid;

// ---- The grid on its own ------------------------------------------------------------

struct GridBox {
  btVector3 min, max;
};

// Boxes of every kind the grid keeps apart: a character's, ones on column
// lines and corners, at negative places, wider than a column, huge.
GridBox Box(float x, float z, float half, float y = 0) {
  return {btVector3(x - half, y, z - half), btVector3(x + half, y + 1, z + half)};
}

std::vector<uint32_t> Expected(const std::vector<GridBox>& boxes, const std::vector<bool>& in,
                               const GridBox& q) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < boxes.size(); ++i) {
    const GridBox& b = boxes[i];
    if (in[i] && b.min.x() <= q.max.x() && q.min.x() <= b.max.x() && b.min.y() <= q.max.y() &&
        q.min.y() <= b.max.y() && b.min.z() <= q.max.z() && q.min.z() <= b.max.z())
      out.push_back(i);
  }
  return out;
}

std::vector<uint32_t> Collected(AttachedGrid& grid, const GridBox& q) {
  std::vector<AttachedGrid::Found> found;
  grid.Collect(q.min, q.max, found);
  std::vector<uint32_t> out;
  for (const auto& f : found) out.push_back(f.id);
  return out;
}

TEST(AttachedGridTest, CollectsWhatMeetsTheBoxOnceInOrderAsBoxesMoveAndGo) {
  std::vector<GridBox> boxes;
  for (int i = 0; i < 60; ++i) {
    const float x = -13.1f + 0.93f * static_cast<float>(i % 13) * 2,
                z = 9.7f - 1.71f * static_cast<float>(i / 5);
    boxes.push_back(Box(x, z, i % 7 == 0 ? 2.6f : 0.5f, 0.1f * static_cast<float>(i % 3)));
  }
  boxes.push_back(Box(0, 0, 0.5f));    // on a corner of four columns
  boxes.push_back(Box(4, -8, 0.25f));  // on a corner at negative places
  boxes.push_back(Box(1, 1, 40));      // over every column
  std::vector<bool> in(boxes.size(), false);
  AttachedGrid grid;
  const std::vector<GridBox> queries = {Box(0, 0, 0.8f),      Box(4, -8, 0.3f),  Box(-7, 3, 1.6f),
                                        Box(10, -10, 0.2f),   Box(-13, 9.7f, 2), Box(2, 2, 12),
                                        Box(3.99f, 0, 0.01f), Box(100, 100, 1),  Box(0, 0, 0.8f, 5),
                                        Box(0, 0, 70)};
  auto check = [&](const char* stage) {
    for (size_t q = 0; q < queries.size(); ++q)
      EXPECT_EQ(Collected(grid, queries[q]), Expected(boxes, in, queries[q]))
          << stage << ", query " << q;
  };
  for (uint32_t i = 0; i < boxes.size(); ++i) {
    grid.Place(i, nullptr, boxes[i].min, boxes[i].max);
    in[i] = true;
  }
  EXPECT_EQ(grid.Count(), boxes.size());
  check("placed");
  // Every third box walks across column lines; every fifth goes.
  for (uint32_t i = 0; i < boxes.size(); i += 3) {
    const btVector3 step(1.7f, 0, -2.3f);
    boxes[i] = {boxes[i].min + step, boxes[i].max + step};
    grid.Place(i, nullptr, boxes[i].min, boxes[i].max);
  }
  check("moved");
  for (uint32_t i = 0; i < boxes.size(); i += 5) {
    grid.Remove(i);
    in[i] = false;
  }
  grid.Remove(0);  // gone already
  check("removed");
  // Back in, somewhere else.
  for (uint32_t i = 0; i < boxes.size(); i += 10) {
    boxes[i] = Box(-0.5f * static_cast<float>(i), 0.3f * static_cast<float>(i), 0.5f);
    grid.Place(i, nullptr, boxes[i].min, boxes[i].max);
    in[i] = true;
  }
  check("back");
  EXPECT_EQ(grid.Count(), static_cast<size_t>(std::count(in.begin(), in.end(), true)));
}

// ---- Shared searches against each query's own --------------------------------------

// Hills, a floor, boxes and a crowd of characters' box colliders, packed
// closer than a column's width.
class CrowdWorld : public CollideWorld {
 public:
  CrowdWorld() {
    AddHills(15, 30);
    AddFloor(-3, 40);
    AddBox("crate", csBox3(2, -1, 2, 3, 0.5f, 3));
    AddBox("slab", csBox3(-6, -2, -8, 6, 1.2f, -7.9f));
    Loaded();
    const csBox3 ant(-0.5f, 0, -0.5f, 0.5f, 0.5f, 0.5f);
    for (int i = 0; i < 40; ++i) {
      const float x = -5.3f + 0.77f * static_cast<float>(i % 8) * 2,
                  z = -4.1f + 0.83f * static_cast<float>(i / 8) * 2;
      others.push_back(AddCollidingMesh("other", {x, HillHeight(x, z), z}, ant));
    }
    system = dynamic_cast<csCollideSystem*>(static_cast<iCollideSystem*>(collide));
    collide->Synchronize();
  }
  void Move(iMeshWrapper* mesh, const csVector3& by) {
    mesh->GetMovable()->SetPosition(mesh->GetMovable()->GetPosition() + by);
    mesh->GetMovable()->UpdateMove();
    collide->MeshMoved(mesh);
  }
  std::vector<csRef<iMeshWrapper>> others;
  csCollideSystem* system = nullptr;
};

// What a character's frame asks at one place: its overlaps, its walk, a
// step up and across, settling down.
struct Answers {
  bool overlaps = false;
  csPenetration pen;
  bool hits[4] = {};
  csSweepHit sweeps[4];
};

Answers Ask(CrowdWorld& world, iCollider* capsule, const csVector3& at, const csVector3& walk,
            iMeshWrapper* self) {
  const csCollisionFilter filter{CS_COLLIDE_ALL, self};
  Answers a;
  a.overlaps = world.collide->Penetration(capsule, at, filter, a.pen);
  const csVector3 up(0, 0.4f, 0), down(0, -0.41f, 0);
  const csVector3 motions[4][2] = {
      {at, at + walk}, {at, at + up}, {at + up, at + up + walk}, {at + walk, at + walk + down}};
  for (int i = 0; i < 4; ++i)
    a.hits[i] = world.collide->Sweep(capsule, motions[i][0], motions[i][1], filter, a.sweeps[i]);
  return a;
}

std::string Where(const csVector3& at, int sweep) {
  char text[96];
  std::snprintf(text, sizeof text, "at (%g, %g, %g), sweep %d", at.x, at.y, at.z, sweep);
  return text;
}

void ExpectSame(const Answers& shared, const Answers& own, const csVector3& at) {
  ASSERT_EQ(shared.overlaps, own.overlaps) << Where(at, -1);
  EXPECT_EQ(shared.pen.contacts, own.pen.contacts) << Where(at, -1);
  EXPECT_FLOAT_EQ(shared.pen.depth, own.pen.depth) << Where(at, -1);
  // The colliders' contacts may add up in another order.
  EXPECT_NEAR((shared.pen.push - own.pen.push).Norm(), 0.0f, 1e-5f) << Where(at, -1);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(shared.hits[i], own.hits[i]) << Where(at, i);
    if (!own.hits[i]) continue;
    EXPECT_FLOAT_EQ(shared.sweeps[i].fraction, own.sweeps[i].fraction) << Where(at, i);
    EXPECT_EQ(shared.sweeps[i].mesh, own.sweeps[i].mesh) << Where(at, i);
    EXPECT_NEAR((shared.sweeps[i].normal - own.sweeps[i].normal).Norm(), 0.0f, 1e-5f)
        << Where(at, i);
  }
}

// Places amid the crowd and the map at standing height and sunk a little,
// each asked with a walk in another direction.
std::vector<csVector3> Places() {
  std::vector<csVector3> out;
  for (float x = -6.1f; x <= 7; x += 0.61f)
    for (float z = -8.3f; z <= 5; z += 0.73f)
      for (float y : {0.45f, 0.62f}) out.push_back({x, CollideWorld::HillHeight(x, z) + y, z});
  return out;
}

csVector3 WalkAt(size_t i) {
  const float angle = 0.7f * static_cast<float>(i);
  return {0.12f * std::cos(angle), 0, 0.12f * std::sin(angle)};
}

TEST(SharedSearchTest, FindsWhatEachQueryFindsOnItsOwn) {
  CrowdWorld world;
  ASSERT_NE(world.system, nullptr);
  csRef<iCollider> capsule(world.collide->CreateCapsuleCollider(0.25f, 1.2f));
  const std::vector<csVector3> places = Places();
  int overlaps = 0, colliderHits = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    // The character standing there is one of the crowd, ignoring itself.
    iMeshWrapper* self = world.others[i % world.others.size()];
    world.system->SetSharedSearch(true);
    const Answers shared = Ask(world, capsule, places[i], WalkAt(i), self);
    world.system->SetSharedSearch(false);
    const Answers own = Ask(world, capsule, places[i], WalkAt(i), self);
    ExpectSame(shared, own, places[i]);
    overlaps += own.overlaps;
    for (const csSweepHit& s : own.sweeps) colliderHits += s.mesh && !s.isStatic;
  }
  // The table meets the crowd and the ground, and misses too.
  EXPECT_GT(overlaps, 20);
  EXPECT_LT(overlaps, static_cast<int>(places.size()));
  EXPECT_GT(colliderHits, 20);
}

TEST(SharedSearchTest, SeesCollidersThatMovedCameOrWentSinceTheLastQuery) {
  CrowdWorld world;
  csRef<iCollider> capsule(world.collide->CreateCapsuleCollider(0.25f, 1.2f));
  // Standing clear of the hills, away from the crowd.
  const csVector3 at(0.4f, CollideWorld::HillHeight(0.4f, 7) + 0.65f, 7);
  const csVector3 walk(0.3f, 0, 0);
  auto both = [&](const char* stage) {
    world.system->SetSharedSearch(true);
    // A query elsewhere first, then the one compared, then again at the
    // same place: the last reads what the one before gathered.
    Ask(world, capsule, at + csVector3(0, 0, 0.2f), walk, nullptr);
    const Answers shared = Ask(world, capsule, at, walk, nullptr);
    world.system->SetSharedSearch(false);
    const Answers own = Ask(world, capsule, at, walk, nullptr);
    SCOPED_TRACE(stage);
    ExpectSame(shared, own, at);
    return own;
  };
  EXPECT_FALSE(both("clear").overlaps);
  // A collider steps into the place between the queries.
  iMeshWrapper* comer = world.others[0];
  world.system->SetSharedSearch(true);
  Ask(world, capsule, at, walk, nullptr);
  world.Move(comer, at - comer->GetMovable()->GetPosition() + csVector3(0.3f, -0.5f, 0));
  EXPECT_TRUE(both("moved in").overlaps);
  // It is hidden, then shown again.
  Ask(world, capsule, at, walk, nullptr);
  comer->SetHidden(true);
  world.collide->Synchronize();
  EXPECT_FALSE(both("hidden").overlaps);
  comer->SetHidden(false);
  world.collide->Synchronize();
  EXPECT_TRUE(both("shown").overlaps);
  // It leaves for a place far off.
  Ask(world, capsule, at, walk, nullptr);
  world.Move(comer, csVector3(0, 0, -40));
  EXPECT_FALSE(both("left").overlaps);
}

TEST(SharedSearchTest, OneSearchServesAFrameOfQueriesAtOnePlace) {
  CrowdWorld world;
  csRef<iCollider> capsule(world.collide->CreateCapsuleCollider(0.25f, 1.2f));
  const csVector3 at(1.1f, CollideWorld::HillHeight(1.1f, -1.3f) + 0.5f, -1.3f);
  const size_t before = world.system->GetBroadphaseSearches();
  Ask(world, capsule, at, csVector3(0.1f, 0, 0.05f), world.others[3]);
  EXPECT_EQ(world.system->GetBroadphaseSearches(), before + 1);
  // Somewhere else, and after a collider moved: a search each.
  Ask(world, capsule, at + csVector3(5, 0, 0), csVector3(0.1f, 0, 0.05f), nullptr);
  EXPECT_EQ(world.system->GetBroadphaseSearches(), before + 2);
  world.Move(world.others[3], csVector3(0.01f, 0, 0));
  Ask(world, capsule, at + csVector3(5, 0, 0), csVector3(0.1f, 0, 0.05f), nullptr);
  EXPECT_EQ(world.system->GetBroadphaseSearches(), before + 3);
}

}  // namespace
