// The upright capsule's exact queries: closed-form answers for single
// triangles, and the collide system's sweeps and overlaps through them
// against Bullet's own general algorithms on the same worlds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "collide_world.h"
#include "engine/collide/capsule_box.h"
#include "engine/collide/capsule_triangle.h"
#include "engine/collide/collide_system.h"

namespace {

// The player's capsule: radius 0.25, 1.2 tall, so the core is 0.7 long.
const csUprightCapsule kCapsule{0.35f, 0.25f};
// Bullet's sweeps stop within this of the contact.
constexpr btScalar kCastGap = 1e-3f;

struct Triangle {
  btVector3 v[3];
};

// A wide floor at y = 0, a wall in the plane x = 1 facing -X, and a ledge:
// floor up to x = 0 only, its edge along Z.
const Triangle kFloor{{{-10, 0, -10}, {-10, 0, 20}, {20, 0, -10}}};
const Triangle kWall{{{1, -5, -5}, {1, 5, -5}, {1, 0, 10}}};
const Triangle kLedge{{{0, 0, -5}, {-10, 0, 0}, {0, 0, 5}}};

struct CastCase {
  const char* label;
  Triangle triangle;
  btVector3 from, motion;
  csCastOutcome outcome;
  // On a hit: how far along the motion, and the normal.
  float fraction;
  btVector3 normal;
};

void PrintTo(const CastCase& c, std::ostream* os) { *os << c.label; }

class CapsuleCastTest : public ::testing::TestWithParam<CastCase> {};

TEST_P(CapsuleCastTest, StopsAtTheSurfaceOrPassesBy) {
  const CastCase& c = GetParam();
  btScalar fraction = -1;
  csCapsuleContact contact;
  ASSERT_EQ(CastCapsuleTriangle(kCapsule, c.from, c.motion, c.triangle.v, 0, fraction, contact),
            c.outcome);
  if (c.outcome != csCastOutcome::Hit) return;
  const float length = c.motion.length();
  EXPECT_NEAR(fraction * length, c.fraction * length, kCastGap);
  EXPECT_LE(fraction, c.fraction + 1e-6f) << "never past the contact";
  EXPECT_NEAR(contact.normal.dot(c.normal), 1.0f, 1e-4f);
  // The reported point is on the triangle, a capsule radius from the core.
  const btVector3 centre = c.from + c.motion * fraction;
  btVector3 onSegment, onTriangle;
  btScalar d2 = ClosestSegmentTriangle(centre - btVector3(0, kCapsule.halfCore, 0),
                                       centre + btVector3(0, kCapsule.halfCore, 0), c.triangle.v,
                                       onSegment, onTriangle);
  EXPECT_NEAR((contact.onSurface - onTriangle).length(), 0.0f, 1e-4f);
  if (c.fraction > 0) {
    EXPECT_NEAR(std::sqrt(d2), kCapsule.radius, kCastGap + 1e-5f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Triangles, CapsuleCastTest,
    ::testing::Values(
        // Falling 3 from 1.4 above the floor (centre 2, half height 0.6).
        CastCase{"FallOntoAFace",
                 kFloor,
                 {0, 2, 0},
                 {0, -3, 0},
                 csCastOutcome::Hit,
                 1.4f / 3,
                 {0, 1, 0}},
        CastCase{"WalkIntoAWall",
                 kWall,
                 {0, 0.6f, 0},
                 {2, 0, 0},
                 csCastOutcome::Hit,
                 0.75f / 2,
                 {-1, 0, 0}},
        // The core spans the ledge's height: its side meets the edge.
        CastCase{"WalkIntoAnEdge",
                 kLedge,
                 {1, 0.3f, 0},
                 {-2, 0, 0},
                 csCastOutcome::Hit,
                 0.75f / 2,
                 {1, 0, 0}},
        // The rounded bottom comes down onto the ledge's corner (0, 0, -5),
        // 0.15 to its side: they touch with the sphere's centre 0.2 above.
        CastCase{"FallOntoACorner",
                 kLedge,
                 {0.15f, 2, -5},
                 {0, -4, 0},
                 csCastOutcome::Hit,
                 1.45f / 4,
                 {0.6f, 0.8f, 0}},
        CastCase{"StopsShort", kWall, {0, 0.6f, 0}, {0.5f, 0, 0}, csCastOutcome::Miss, 0, {}},
        CastCase{"PassesBeside", kWall, {0, 0.6f, 12}, {3, 0, 0}, csCastOutcome::Miss, 0, {}},
        CastCase{
            "WalksAlongTheFloor", kFloor, {0, 0.61f, 0}, {3, 0, 2}, csCastOutcome::Miss, 0, {}},
        CastCase{"LeavesTheFloor", kFloor, {0, 0.6f, 0}, {0, 1, 0}, csCastOutcome::Miss, 0, {}},
        // Sunk 0.1 into the floor: further in stops at once, out is free.
        CastCase{"OverlappingMovesIn",
                 kFloor,
                 {0, 0.5f, 0},
                 {1, -1, 0},
                 csCastOutcome::Hit,
                 0,
                 {0, 1, 0}},
        CastCase{
            "OverlappingMovesOut", kFloor, {0, 0.5f, 0}, {1, 1, 0}, csCastOutcome::Miss, 0, {}},
        // The core itself through the floor: no direction to push out in.
        CastCase{"CoreThroughTheFloor",
                 kFloor,
                 {0, 0.1f, 0},
                 {1, 0, 0},
                 csCastOutcome::Undecided,
                 0,
                 {}}),
    [](const ::testing::TestParamInfo<CastCase>& info) { return std::string(info.param.label); });

// Random segments (upright and slanted) near random triangles: the closest
// points found are a pair of the segment and the triangle, and no sampled
// pair is closer, while the best sampled pair is not much further.
TEST(ClosestSegmentTriangleTest, NoPairOfPointsIsCloser) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coord(-1.5f, 1.5f);
  auto point = [&] { return btVector3(coord(random), coord(random), coord(random)); };
  constexpr int kSegmentSamples = 60, kTriangleSamples = 30;
  for (int pair = 0; pair < 300; ++pair) {
    const Triangle tri{{point(), point(), point()}};
    if ((tri.v[1] - tri.v[0]).cross(tri.v[2] - tri.v[0]).length() < 0.05f) continue;
    const btVector3 p = point();
    const btVector3 q = pair % 2 ? p + btVector3(0, 1.2f, 0) : point();
    btVector3 onSegment, onTriangle;
    const float found = std::sqrt(ClosestSegmentTriangle(p, q, tri.v, onSegment, onTriangle));
    ASSERT_NEAR((onSegment - onTriangle).length(), found, 1e-4f) << "pair " << pair;
    btVector3 onto, ontoTri;
    EXPECT_LT(std::sqrt(ClosestSegmentTriangle(onSegment, onSegment, tri.v, onto, ontoTri)),
              found + 1e-4f)
        << "pair " << pair << ": the segment's point is that close to the triangle";
    float best = 1e9f;
    for (int i = 0; i <= kSegmentSamples; ++i) {
      const btVector3 s = p.lerp(q, static_cast<float>(i) / kSegmentSamples);
      for (int a = 0; a <= kTriangleSamples; ++a)
        for (int b = 0; a + b <= kTriangleSamples; ++b) {
          const float u = static_cast<float>(a) / kTriangleSamples;
          const float v = static_cast<float>(b) / kTriangleSamples;
          const btVector3 x = tri.v[0] + (tri.v[1] - tri.v[0]) * u + (tri.v[2] - tri.v[0]) * v;
          best = std::min(best, (s - x).length());
        }
    }
    EXPECT_LE(found, best + 1e-4f) << "pair " << pair;
    EXPECT_GE(found, best - 0.15f) << "pair " << pair;
  }
}

TEST(CapsuleContactTest, DepthAndDirectionOutOfATriangle) {
  csCapsuleContact contact;
  ASSERT_TRUE(CapsuleTriangleContact(kCapsule, {0, 0.5f, 0}, kFloor.v, 0, contact));
  EXPECT_NEAR(contact.distance, -0.1f, 1e-5f) << "centre 0.5 up, half height 0.6";
  EXPECT_NEAR(contact.normal.y(), 1.0f, 1e-6f);
  ASSERT_TRUE(CapsuleTriangleContact(kCapsule, {0.9f, 3, 0}, kWall.v, 0.04f, contact));
  EXPECT_NEAR(contact.distance, 1 - 0.9f - 0.25f - 0.04f, 1e-5f) << "the margin thickens it";
  EXPECT_NEAR(contact.normal.x(), -1.0f, 1e-6f);
  EXPECT_NEAR(contact.onSurface.x(), 1 - 0.04f, 1e-5f);
  EXPECT_FALSE(CapsuleTriangleContact(kCapsule, {0.5f, 0.2f, 3}, kFloor.v, 0, contact));
}

TEST(CapsuleBoxTest, MeetsTheRoundedCornerOfATurnedBox) {
  // An ant's box, turned 45 degrees: a corner points at the capsule.
  btBoxShape shape(btVector3(0.5f, 0.25f, 0.5f));
  btTransform place(btQuaternion(btVector3(0, 1, 0), SIMD_PI / 4), btVector3(0, 0.25f, 0));
  csUprightBox box;
  ASSERT_TRUE(UprightBox(shape, place, box));
  // Bullet rounds the inner box by the margin: the corner is that much
  // closer than a sharp one.
  const btScalar corner = box.half.x() * btSqrt(2) + box.margin;
  btScalar fraction = -1;
  csCapsuleContact contact;
  ASSERT_EQ(CastCapsuleBox(kCapsule, {-3, 0.6f, 0}, {6, 0, 0}, box, fraction, contact),
            csCastOutcome::Hit);
  EXPECT_NEAR(fraction * 6, 3 - corner - kCapsule.radius, kCastGap);
  EXPECT_NEAR(contact.normal.x(), -1.0f, 1e-4f);
  EXPECT_NEAR(contact.onSurface.x(), -corner, 1e-3f);
  EXPECT_EQ(CastCapsuleBox(kCapsule, {-3, 0.6f, 0}, {-6, 0, 0}, box, fraction, contact),
            csCastOutcome::Miss);
  // Standing in it: Bullet's answer is needed.
  EXPECT_FALSE(CapsuleBoxContact(kCapsule, {0.1f, 0.5f, 0}, box, contact));
  // Tipped over: not an upright box.
  btTransform tipped(btQuaternion(btVector3(1, 0, 0), 0.3f));
  EXPECT_FALSE(UprightBox(shape, tipped, box));
}

// ---- Against Bullet's own queries -------------------------------------------------

// A world with every kind of thing a character meets: rolling hills, a
// floor, boxes (solid and thin), a sloped roof, and other characters' box
// colliders.
class CapsuleWorld : public CollideWorld {
 public:
  CapsuleWorld() {
    AddHills(15, 30);
    AddFloor(-3, 40);
    AddBox("crate", csBox3(2, -1, 2, 3, 0.5f, 3));
    AddBox("slab", csBox3(-6, -2, -8, 6, 1.2f, -7.9f));
    AddTriangles("roof", {{-4, 2, 4}, {-1, 3, 4}, {-4, 2, 8}, {-1, 3, 8}}, {0, 1, 2, 1, 3, 2});
    Loaded();
    // Ants and a player, some turned, standing on the hills.
    const csBox3 ant(-0.5f, 0, -0.5f, 0.5f, 0.5f, 0.5f),
        player(-0.25f, 0, -0.25f, 0.25f, 1.2f, 0.25f);
    for (int i = 0; i < 12; ++i) {
      const float x = -6.2f + 1.13f * static_cast<float>(i),
                  z = 5.9f - 1.31f * static_cast<float>(i);
      csRef<iMeshWrapper> mesh =
          AddCollidingMesh("other", {x, HillHeight(x, z), z}, i % 3 ? ant : player);
      mesh->GetMovable()->GetTransform().SetThis2Other(csYRotMatrix3(0.7f * static_cast<float>(i)));
      mesh->GetMovable()->UpdateMove();
      others.push_back(mesh);
    }
    exact = dynamic_cast<csCollideSystem*>(static_cast<iCollideSystem*>(collide));
    collide->Synchronize();
  }
  std::vector<csRef<iMeshWrapper>> others;
  csCollideSystem* exact = nullptr;
};

// Centres on a grid over the hills at heights from sunk 0.2 to high above,
// and motions of every kind a character makes: walking, falling, stepping.
// (A capsule sunk deeper than its radius has its core in the ground; no
// direction is better than another then, and Bullet's penetration solver
// picks one. The exact queries hand such triangles to Bullet.)
std::vector<csVector3> Starts() {
  std::vector<csVector3> out;
  for (float x = -7.31f; x <= 7; x += 1.93f)
    for (float z = -8.57f; z <= 8; z += 2.29f)
      for (float y : {0.4f, 0.61f, 1.0f, 2.5f})
        out.push_back({x, CollideWorld::HillHeight(x, z) + y, z});
  return out;
}
const csVector3 kMotions[] = {{0.05f, 0, 0},     {0, 0, -0.05f}, {0.7f, 0, 0.7f}, {-3, 0, 1},
                              {0, -0.26f, 0},    {0, -2, 0},     {0, 0.4f, 0},    {1, -1, 0.3f},
                              {0.03f, 0, 0.04f}, {-6, -4, -9}};

// Where a sweep goes, for failure messages.
std::string Describe(const csVector3& from, const csVector3& motion) {
  char text[128];
  std::snprintf(text, sizeof text, "from (%g, %g, %g) by (%g, %g, %g)", from.x, from.y, from.z,
                motion.x, motion.y, motion.z);
  return text;
}

TEST(ExactCapsuleQueriesTest, SweepsMatchBullet) {
  CapsuleWorld world;
  ASSERT_NE(world.exact, nullptr);
  csRef<iCollider> capsule(world.collide->CreateCapsuleCollider(0.25f, 1.2f));
  int hits = 0, cases = 0, colliderHits = 0;
  for (const csVector3& from : Starts())
    for (const csVector3& motion : kMotions) {
      csSweepHit fast, bullet;
      world.exact->SetExactCapsules(true);
      bool a = world.collide->Sweep(capsule, from, from + motion, {}, fast);
      world.exact->SetExactCapsules(false);
      bool b = world.collide->Sweep(capsule, from, from + motion, {}, bullet);
      ++cases;
      ASSERT_EQ(a, b) << Describe(from, motion);
      if (!a) continue;
      ++hits;
      const float length = motion.Norm();
      EXPECT_NEAR(fast.fraction * length, bullet.fraction * length, 2e-3f)
          << Describe(from, motion);
      EXPECT_GT(csDot(fast.normal, bullet.normal), 0.995f) << Describe(from, motion);
      EXPECT_EQ(fast.mesh, bullet.mesh) << Describe(from, motion);
      if (!bullet.isStatic) ++colliderHits;
      // The side of the capsule meets an upright face along a line: any
      // point of it is the contact.
      if (std::fabs(bullet.normal.y) > 0.05f) {
        EXPECT_NEAR((fast.point - bullet.point).Norm(), 0.0f, 0.02f) << Describe(from, motion);
      }
    }
  // Both outcomes are well represented, and the colliders are met.
  EXPECT_GT(hits, cases / 4);
  EXPECT_LT(hits, cases * 3 / 4);
  EXPECT_GT(colliderHits, 20);
}

TEST(ExactCapsuleQueriesTest, OverlapsMatchBullet) {
  CapsuleWorld world;
  ASSERT_NE(world.exact, nullptr);
  csRef<iCollider> capsule(world.collide->CreateCapsuleCollider(0.25f, 1.2f));
  // Over the hills, and on rings round the other characters' colliders.
  std::vector<csVector3> centres;
  for (const csVector3& at : Starts())
    for (float rise : {-0.25f, -0.1f, 0.1f}) centres.push_back(at + csVector3(0, rise, 0));
  for (iMeshWrapper* other : world.others)
    for (int i = 0; i < 16; ++i) {
      const float angle = 0.39f * static_cast<float>(i), reach = 0.55f + 0.05f * (i % 5);
      centres.push_back(other->GetMovable()->GetPosition() + csVector3(reach * std::cos(angle),
                                                                       0.7f + 0.1f * (i % 4),
                                                                       reach * std::sin(angle)));
    }
  int overlaps = 0;
  for (const csVector3& centre : centres) {
    csPenetration fast, bullet;
    world.exact->SetExactCapsules(true);
    bool a = world.collide->Penetration(capsule, centre, {}, fast);
    world.exact->SetExactCapsules(false);
    bool b = world.collide->Penetration(capsule, centre, {}, bullet);
    const std::string at = Describe(centre, {});
    ASSERT_EQ(a, b) << at;
    if (!a) continue;
    ++overlaps;
    EXPECT_EQ(fast.contacts, bullet.contacts) << at;
    EXPECT_NEAR(fast.depth, bullet.depth, 1e-3f) << at;
    EXPECT_NEAR((fast.push - bullet.push).Norm(), 0.0f, 2e-3f * static_cast<float>(fast.contacts))
        << at;
  }
  const int cases = static_cast<int>(centres.size());
  EXPECT_GT(overlaps, cases / 4);
  EXPECT_LT(overlaps, cases * 3 / 4);
}

}  // namespace
