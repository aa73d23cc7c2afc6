// The collide system on Bullet: static geometry follows the regions the
// engine loads and unloads, colliders attached to meshes follow their meshes,
// and the queries (sweep, ray, overlap) report what they hit.
#include <gtest/gtest.h>

#include "collide_world.h"

namespace {

// Checks the collide system with small worlds built by hand, where each expected hit can be worked
// out from the coordinates. A test adds meshes to a CollideWorld, announces them with Loaded() or
// leaves them for the first query to find, then asks rays, sweeps or overlaps. After a mesh with a
// collider changes, the system learns of it through MeshMoved(), Synchronize() or an advance of
// the clock, so one of these stands between a change and the query that checks it. Distances are
// compared within this tolerance unless a test gives its own.
constexpr float kTolerance = 1e-3f;

// The default filter ignores no mesh and lets through static geometry and attached colliders
// alike; the tests below count on both.
csCollisionFilter Everything() { return {}; }

TEST(PolygonMeshBoxTest, CornersAndOutwardTriangles) {
  csBox3 box(-0.25f, 0, -0.25f, 0.25f, 1.2f, 0.25f);
  csPolygonMeshBox mesh(box);
  ASSERT_EQ(mesh.GetVertexCount(), 8u);
  ASSERT_EQ(mesh.GetTriangleCount(), 12u);
  EXPECT_TRUE(mesh.IsBox());
  csBox3 corners;
  for (size_t i = 0; i < 8; ++i) corners.AddBoundingVertex(mesh.GetVertices()[i]);
  EXPECT_TRUE(corners.Min() == box.Min() && corners.Max() == box.Max());
  // Every triangle faces away from the centre.
  const csVector3 centre = box.GetCenter();
  for (size_t i = 0; i < 12; ++i) {
    const csTriangle& t = mesh.GetTriangles()[i];
    const csVector3* v = mesh.GetVertices();
    // The order a, b, c decides which way the normal points. On the side at x = 0.25 it has length
    // 1.2 * 0.5 = 0.6 and the middle lies 0.25 out, so the product is 0.15; wound the other way it
    // would be -0.15.
    csVector3 normal = csCross(v[t.b] - v[t.a], v[t.c] - v[t.a]);
    csVector3 middle = (v[t.a] + v[t.b] + v[t.c]) / 3.0f;
    EXPECT_GT(csDot(normal, middle - centre), 0) << "triangle " << i;
  }
}

TEST(CollideSystemTest, LoadedRegionBecomesCollisionGeometryAndLeavesWithIt) {
  CollideWorld world;
  world.AddFloor(0);
  iMeshWrapper* skipped = world.AddBox("decoration", csBox3(3, 0, 3, 4, 1, 4));
  // Turned off before Loaded(), so the box is already out when the region's meshes are gathered.
  skipped->SetCollidable(false);
  csRef<iMeshObject> empty(world.engine->CreateEmptyMeshObject());
  csRef<iMeshWrapper> marker(world.engine->CreateMeshWrapper(empty, "marker", world.sector));
  world.region->Add(marker);
  world.Loaded();
  EXPECT_EQ(world.collide->GetStaticMeshCount(), 1u)
      << "collide=\"no\" and empty meshes are left out";
  EXPECT_EQ(world.collide->GetStaticTriangleCount(), 2u);

  csSweepHit hit;
  ASSERT_TRUE(world.collide->CollideRay({1, 5, 1}, {1, -5, 1}, Everything(), hit));
  EXPECT_NEAR(hit.point.y, 0, kTolerance);
  EXPECT_NEAR(hit.normal.y, 1, kTolerance);
  EXPECT_TRUE(hit.isStatic);
  // The ray ends at y = 0.5, inside the box but above the floor, so only the box could have
  // stopped it.
  EXPECT_FALSE(world.collide->CollideRay({3.5f, 5, 3.5f}, {3.5f, 0.5f, 3.5f}, Everything(), hit))
      << "a mesh with collision turned off blocks nothing";

  world.engine->RemoveRegion(world.region);
  EXPECT_EQ(world.collide->GetStaticMeshCount(), 0u);
  EXPECT_FALSE(world.collide->CollideRay({1, 5, 1}, {1, -5, 1}, Everything(), hit));
}

TEST(CollideSystemTest, RegionLoadedBeforeTheCollideSystemIsFoundAtTheFirstQuery) {
  CollideWorld world;
  world.AddFloor(0);
  // No announcement: the loader of a test, or a region filled by hand.
  csSweepHit hit;
  EXPECT_TRUE(world.collide->CollideRay({1, 5, 1}, {1, -5, 1}, Everything(), hit));
  // Read after the ray, so the count shows what that query gathered.
  EXPECT_EQ(world.collide->GetStaticMeshCount(), 1u);
}

TEST(CollideSystemTest, SweepStopsAtTheFirstContactAndIgnoresSurfacesItLeaves) {
  CollideWorld world;
  world.AddBox("wall", csBox3(5, -5, -5, 6, 5, 5));
  world.Loaded();
  // The height includes both round ends, so 1.0 with a radius of 0.5 leaves no straight part
  // between them.
  csRef<iCollider> ball(world.collide->CreateCapsuleCollider(0.5f, 1.0f));  // a sphere
  csSweepHit hit;
  ASSERT_TRUE(world.collide->Sweep(ball, {0, 0, 0}, {10, 0, 0}, Everything(), hit));
  // The wall begins at x = 5 and the radius is 0.5, so the centre stops at 4.5, a fraction of 0.45
  // of the 10 units.
  EXPECT_NEAR(hit.fraction * 10.0f, 4.5f, 0.01f) << "the surface of the sphere meets the wall";
  EXPECT_NEAR(hit.normal.x, -1, kTolerance);
  // At x = 4.5 the sphere already touches the wall. A hit at fraction 0 here would hold a
  // character fast to any wall it had reached.
  EXPECT_FALSE(world.collide->Sweep(ball, {4.5f, 0, 0}, {0, 0, 0}, Everything(), hit))
      << "moving away from a touched wall";
  EXPECT_FALSE(world.collide->Sweep(ball, {4.5f, 0, -3}, {4.5f, 0, 3}, Everything(), hit))
      << "sliding along a touched wall";
}

TEST(CollideSystemTest, AttachedColliderFollowsItsMeshAndHidesWithIt) {
  CollideWorld world;
  world.Loaded();
  csBox3 box(-0.25f, 0, -0.25f, 0.25f, 1.2f, 0.25f);
  csRef<iMeshWrapper> mesh = world.AddCollidingMesh("player", {0, 0, 0}, box);
  iColliderWrapper* wrapper = csColliderWrapper::GetColliderWrapper(mesh->QueryObject());
  ASSERT_NE(wrapper, nullptr) << "the mesh's object keeps the wrapper";
  EXPECT_EQ(wrapper->GetMesh(), mesh);
  EXPECT_EQ(wrapper->GetCollider()->GetBoundingBox().Max().y, 1.2f);
  EXPECT_EQ(world.collide->GetAttachedColliderCount(), 1u);

  csSweepHit hit;
  ASSERT_TRUE(world.collide->CollideRay({0, 5, 0}, {0, -5, 0}, Everything(), hit));
  EXPECT_NEAR(hit.point.y, 1.2f, kTolerance) << "the box stands on the mesh's origin";
  EXPECT_EQ(hit.mesh, mesh);
  EXPECT_FALSE(hit.isStatic);
  // The same ray that hit above, so only the filter can make the difference.
  EXPECT_FALSE(world.collide->CollideRay({0, 5, 0}, {0, -5, 0}, {CS_COLLIDE_ALL, mesh}, hit))
      << "the mesh's own collider is ignored when asked";
  EXPECT_FALSE(world.collide->CollideRay({0, 5, 0}, {0, -5, 0}, {CS_COLLIDE_STATIC, nullptr}, hit));

  // Moved without telling anyone: the next frame's synchronisation finds it.
  mesh->GetMovable()->SetPosition({10, 0, 0});
  // Neither Synchronize() nor MeshMoved() is called: once the clock has advanced, the query itself
  // takes in the new position.
  world.clock->Advance();
  EXPECT_FALSE(world.collide->CollideRay({0, 5, 0}, {0, -5, 0}, Everything(), hit));
  EXPECT_TRUE(world.collide->CollideRay({10, 5, 0}, {10, -5, 0}, Everything(), hit));

  // Turned a quarter: the box turns with the mesh.
  csRef<iMeshWrapper> plank =
      world.AddCollidingMesh("plank", {0, 0, 20}, csBox3(-2, 0, -0.1f, 2, 1, 0.1f));
  world.collide->Synchronize();
  EXPECT_TRUE(world.collide->CollideRay({1.5f, 5, 20}, {1.5f, -5, 20}, Everything(), hit));
  // A quarter turn swaps the plank's long and thin sides: it now spans z from 18 to 22 and x from
  // -0.1 to 0.1. The ray at x = 1.5 therefore misses and the one at z = 21.5 hits. The plank is
  // symmetric, so the sense of the turn does not matter.
  plank->GetMovable()->GetTransform().SetThis2Other(csYRotMatrix3(1.5707963f));
  world.collide->MeshMoved(plank);
  EXPECT_FALSE(world.collide->CollideRay({1.5f, 5, 20}, {1.5f, -5, 20}, Everything(), hit));
  EXPECT_TRUE(world.collide->CollideRay({0, 5, 21.5f}, {0, -5, 21.5f}, Everything(), hit));

  // The mesh still stands at x = 10 from the move above, so the rays go there.
  mesh->SetHidden(true);
  world.collide->Synchronize();
  EXPECT_FALSE(world.collide->CollideRay({10, 5, 0}, {10, -5, 0}, Everything(), hit));
  mesh->SetHidden(false);
  world.collide->Synchronize();
  EXPECT_TRUE(world.collide->CollideRay({10, 5, 0}, {10, -5, 0}, Everything(), hit));
}

TEST(CollideSystemTest, AColliderStandingStillWhileAMapLoadsFollowsItsMeshAfterwards) {
  // The map's objects are filed away as unmoving when it loads, and with
  // them whatever collider stands still at that moment.
  CollideWorld world;
  csRef<iMeshWrapper> crate =
      world.AddCollidingMesh("crate", {0, 0, 0}, csBox3(-0.5f, 0, -0.5f, 0.5f, 1, 0.5f));
  // Brings the crate's collider into the world before the map arrives; otherwise it would not be
  // standing there when the map is filed away.
  world.collide->Synchronize();
  world.AddFloor(0);
  world.Loaded();
  csSweepHit hit;
  ASSERT_TRUE(world.collide->CollideRay({0, 5, 0}, {0, -5, 0}, Everything(), hit));
  EXPECT_EQ(hit.mesh, crate);

  crate->GetMovable()->SetPosition({10, 0, 0});
  world.collide->MeshMoved(crate);
  // A box left behind at the old place would be hit at y = 1, before the ray got down to the
  // floor.
  ASSERT_TRUE(world.collide->CollideRay({0, 5, 0}, {0, -5, 0}, Everything(), hit));
  EXPECT_TRUE(hit.isStatic) << "the floor where the crate stood";
  csRef<iCollider> capsule = world.collide->CreateCapsuleCollider(0.3f, 1.6f);
  // Half the height is 0.8, so with its centre at 0.9 the capsule clears the floor by 0.1 and can
  // only meet the crate. The crate's near side is now at 10 - 0.5 = 9.5, which the capsule touches
  // when its centre reaches 9.2.
  ASSERT_TRUE(world.collide->Sweep(capsule, {8.5f, 0.9f, 0}, {9.9f, 0.9f, 0}, Everything(), hit));
  EXPECT_EQ(hit.mesh, crate);
  EXPECT_NEAR(hit.point.x, 9.5f, kTolerance);
  csPenetration overlap;
  // The capsule reaches x = 9.4 + 0.3 = 9.7, which is 0.2 into the crate. At the origin it hangs
  // clear of the floor, so an overlap there could only come from the crate's old place.
  EXPECT_TRUE(world.collide->Penetration(capsule, {9.4f, 0.9f, 0}, Everything(), overlap));
  EXPECT_FALSE(world.collide->Penetration(capsule, {0, 0.9f, 0}, Everything(), overlap));
}

TEST(CollideSystemTest, ColliderOfARemovedMeshLeavesTheWorld) {
  CollideWorld world;
  world.Loaded();
  csRef<iMeshWrapper> mesh =
      world.AddCollidingMesh("enemy", {0, 0, 0}, csBox3(-0.5f, 0, -0.5f, 0.5f, 0.5f, 0.5f));
  csSweepHit hit;
  ASSERT_TRUE(world.collide->CollideRay({0, 5, 0}, {0, -5, 0}, Everything(), hit));
  // The reference held here keeps the mesh alive, so its collider must go because the mesh left
  // the engine, not because the mesh died.
  world.engine->RemoveMesh(mesh);
  EXPECT_EQ(world.collide->GetAttachedColliderCount(), 0u);
  EXPECT_FALSE(world.collide->CollideRay({0, 5, 0}, {0, -5, 0}, Everything(), hit));
  mesh = nullptr;  // the wrapper dies with the mesh; nothing refers to it afterwards
  world.collide->Synchronize();
  EXPECT_FALSE(world.collide->CollideRay({0, 5, 0}, {0, -5, 0}, Everything(), hit));
}

TEST(CollideSystemTest, PenetrationPushesOutOfTheFloor) {
  CollideWorld world;
  world.AddFloor(0);
  world.Loaded();
  csRef<iCollider> capsule(world.collide->CreateCapsuleCollider(0.25f, 1.2f));
  csPenetration pen;
  ASSERT_TRUE(world.collide->Penetration(capsule, {0, 0.5f, 0}, Everything(), pen));
  EXPECT_NEAR(pen.depth, 0.1f, 0.01f) << "centre 0.5 up, half height 0.6";
  EXPECT_GT(pen.push.y, 0);
  // With the centre at 0.7 the lower end is 0.1 above the floor.
  EXPECT_FALSE(world.collide->Penetration(capsule, {0, 0.7f, 0}, Everything(), pen));
}

TEST(CollideSystemTest, ShapesOfPolygonMeshes) {
  CollideWorld world;
  csPolygonMeshBox box(csBox3(0, 0, 0, 1, 2, 3));
  csRef<iCollider> collider(world.collide->CreateCollider(&box));
  ASSERT_TRUE(collider.IsValid());
  EXPECT_TRUE(collider->GetBoundingBox().Max() == csVector3(1, 2, 3));
  // A null mesh gives a null collider, which callers have to check for before using it.
  EXPECT_FALSE(csRef<iCollider>(world.collide->CreateCollider(nullptr)).IsValid());
}

}  // namespace
