// A small static mesh (a prop) collides through a plain list of its
// triangles exactly as through a tree of them: two copies of one lumpy
// rock in one place, one under a tree and one as a list, answer rays,
// sweeps and overlaps alike from every side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collide_world.h"
#include "engine/collide/collide_system.h"

namespace {

constexpr int kRings = 12, kSegments = 14;  // 336 triangles, a prop's count
constexpr float kRockRadius = 1.6f;
const csVector3 kRockCentre(2.5f, 0.8f, -1.5f);
constexpr float kRadius = 0.25f, kCapsuleHeight = 1.2f;
constexpr float kSame = 2e-4f;

// A closed, lumpy ball: rings of latitude with a radius that wobbles.
void Rock(std::vector<csVector3>& vertices, std::vector<uint32_t>& indices) {
  const float pi = 3.14159265f;
  vertices.push_back(kRockCentre + csVector3(0, kRockRadius, 0));
  for (int r = 1; r < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      const float lat = pi * static_cast<float>(r) / kRings,
                  lon = 2 * pi * static_cast<float>(s) / kSegments;
      const float radius = kRockRadius * (1 + 0.15f * std::sin(3.0f * lon + 2.0f * lat) +
                                          0.08f * std::cos(5.0f * lat));
      vertices.push_back(kRockCentre + csVector3(radius * std::sin(lat) * std::cos(lon),
                                                 radius * std::cos(lat),
                                                 radius * std::sin(lat) * std::sin(lon)));
    }
  vertices.push_back(kRockCentre - csVector3(0, kRockRadius, 0));
  const auto bottom = static_cast<uint32_t>(vertices.size() - 1);
  auto at = [](int r, int s) {
    return static_cast<uint32_t>(1 + (r - 1) * kSegments + s % kSegments);
  };
  for (int s = 0; s < kSegments; ++s) {
    indices.insert(indices.end(), {0, at(1, s + 1), at(1, s)});
    indices.insert(indices.end(), {bottom, at(kRings - 1, s), at(kRings - 1, s + 1)});
  }
  for (int r = 1; r + 1 < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      indices.insert(indices.end(), {at(r, s), at(r, s + 1), at(r + 1, s)});
      indices.insert(indices.end(), {at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
    }
}

// The rock twice: under a tree (loaded first) and as a list.
class TwoRocks : public CollideWorld {
 public:
  TwoRocks() {
    system = dynamic_cast<csCollideSystem*>(static_cast<iCollideSystem*>(collide));
    std::vector<csVector3> vertices;
    std::vector<uint32_t> indices;
    Rock(vertices, indices);
    if (system) system->SetTreeFrom(0);
    tree = AddTriangles("tree", vertices, indices);
    Loaded();
    collide->Synchronize();
    if (system) system->SetTreeFrom(kTreeFromTriangles);
    // The second copy in a region of its own, loaded after the change.
    iRegion* first = region;
    region = engine->CreateRegion("list");
    list = AddTriangles("list", vertices, indices);
    engine->FireRegionLoaded(region);
    region = first;
  }

  csCollisionFilter OnlyTree() const { return {CS_COLLIDE_ALL, list}; }
  csCollisionFilter OnlyList() const { return {CS_COLLIDE_ALL, tree}; }

  csCollideSystem* system = nullptr;
  iMeshWrapper* tree = nullptr;
  iMeshWrapper* list = nullptr;
};

std::string Where(const char* query, bool exact) {
  return std::string(query) + (exact ? " (exact capsule)" : " (Bullet's own)");
}

void ExpectSameHit(bool treeHit, const csSweepHit& a, bool listHit, const csSweepHit& b,
                   float length, const std::string& where) {
  ASSERT_EQ(treeHit, listHit) << where;
  if (!treeHit) return;
  EXPECT_NEAR(a.fraction * length, b.fraction * length, kSame) << where;
  EXPECT_NEAR((a.point - b.point).Norm(), 0.0f, 2e-3f) << where;
  EXPECT_GT(csDot(a.normal, b.normal), 0.9999f) << where;
}

struct Approach {
  const char* label;
  csVector3 direction;  // from the rock's centre toward where the queries start
};

class TriangleListTest : public ::testing::TestWithParam<Approach> {};

TEST_P(TriangleListTest, AnswersAsTheTreeDoes) {
  TwoRocks world;
  ASSERT_NE(world.system, nullptr);
  const btCollisionShape* treeShape = world.system->GetStaticShape(world.tree);
  const btCollisionShape* listShape = world.system->GetStaticShape(world.list);
  ASSERT_TRUE(treeShape && listShape);
  ASSERT_EQ(treeShape->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);
  ASSERT_NE(listShape->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);

  const csVector3 out = GetParam().direction / GetParam().direction.Norm();
  const csVector3 start = kRockCentre + out * 4.0f;
  // A ray at the centre, and one that grazes past it.
  const csVector3 aims[] = {kRockCentre, kRockCentre + csVector3(out.z, 0.3f, -out.x) * 1.2f,
                            kRockCentre + csVector3(0, 2.5f, 0)};
  for (const csVector3& aim : aims) {
    const csVector3 to = start + (aim - start) * 2.0f;
    csSweepHit a, b;
    bool hitA = world.collide->CollideRay(start, to, world.OnlyTree(), a);
    bool hitB = world.collide->CollideRay(start, to, world.OnlyList(), b);
    ExpectSameHit(hitA, a, hitB, b, (to - start).Norm(), "ray");
  }
  csRef<iCollider> capsule(world.collide->CreateCapsuleCollider(kRadius, kCapsuleHeight));
  for (bool exact : {true, false}) {
    world.system->SetExactCapsules(exact);
    // Walking into the rock, past it, and dropping onto it.
    const csVector3 motions[] = {-out * 5.0f, csVector3(out.z, -0.2f, -out.x) * 3.0f,
                                 csVector3(0, -6, 0)};
    for (const csVector3& motion : motions) {
      const csVector3 from = motion.y < -1 ? kRockCentre + out * 0.6f + csVector3(0, 4, 0) : start;
      csSweepHit a, b;
      bool hitA = world.collide->Sweep(capsule, from, from + motion, world.OnlyTree(), a);
      bool hitB = world.collide->Sweep(capsule, from, from + motion, world.OnlyList(), b);
      ExpectSameHit(hitA, a, hitB, b, motion.Norm(), Where("sweep", exact));
    }
    // Pressed into the rock's side: pushed out alike.
    for (float depth : {0.05f, 0.15f}) {
      const csVector3 centre = kRockCentre + out * (kRockRadius * 0.95f + kRadius - depth);
      csPenetration a, b;
      bool inA = world.collide->Penetration(capsule, centre, world.OnlyTree(), a);
      bool inB = world.collide->Penetration(capsule, centre, world.OnlyList(), b);
      ASSERT_EQ(inA, inB) << Where("overlap", exact);
      EXPECT_EQ(a.contacts, b.contacts) << Where("overlap", exact);
      EXPECT_NEAR(a.depth, b.depth, kSame) << Where("overlap", exact);
      EXPECT_NEAR((a.push - b.push).Norm(), 0.0f, kSame * static_cast<float>(a.contacts + 1))
          << Where("overlap", exact);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, TriangleListTest,
                         ::testing::Values(Approach{"east", {1, 0.04f, 0.07f}},
                                           Approach{"north_west_above", {-0.7f, 0.5f, 0.7f}},
                                           Approach{"south_low", {0.1f, -0.3f, -1}},
                                           Approach{"between_segments", {0.6f, 0.1f, -0.35f}}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
