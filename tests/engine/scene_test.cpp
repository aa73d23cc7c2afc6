// The engine's scene bookkeeping with no renderer: sectors, regions and
// what removing them leaves behind, start positions, movables and the
// nearby-mesh searches the entity layer relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/api/view.h"
#include "engine/scene/render_mesh.h"
#include "tests/engine/scene_env.h"

namespace {

// Builds small scenes through the engine's own interfaces and checks what lookups, removals, moves
// and searches report afterwards. The fixture makes one engine per test, so names and counts start
// from nothing each time. Lifetimes are checked with weak references, a child object that counts
// its destruction, and a listener that records events in order. The table of nearby searches runs
// on the same fixture, and the last tests look at mesh objects themselves.
constexpr float kPi = 3.14159265f;
// Allows for float rounding where a result passes through sines, cosines or a normalised
// direction; values that are merely stored are compared exactly.
constexpr float kEps = 1e-5f;

// Counts its deaths: stands for a collider hung on a mesh's object.
class Attachment : public scfImplementation<Attachment, iBase> {
 public:
  // The counter is held by reference, so it must still exist when the last reference to this
  // object goes.
  explicit Attachment(int& deaths) : deaths(deaths) {}
  ~Attachment() override { ++deaths; }

 private:
  int& deaths;
};

// Turns callbacks into strings at once, so the record stays readable after the regions and meshes
// are gone, and one list comparison checks both content and order.
class RecordingListener : public iEngineListener {
 public:
  // An unexpected load event would appear in the compared list and fail the test.
  void RegionLoaded(iRegion* r) override {
    events.push_back(std::string("loaded ") + r->QueryObjectName());
  }
  void RegionRemoving(iRegion* r) override {
    // The region's contents are still there to look at.
    events.push_back(std::string("removing ") + r->QueryObjectName() + " with " +
                     std::to_string(r->GetMeshCount()) + " meshes");
  }
  void MeshRemoving(iMeshWrapper* m) override {
    events.push_back(std::string("mesh ") + m->QueryObjectName());
  }
  std::vector<std::string> events;
};

class SceneTest : public ::testing::Test {
 protected:
  // The box is centred on the mesh's own origin, so in the world it spans pos ± half. The mesh
  // goes into the sector but into no region; a test that wants a region to own it must call Add
  // itself.
  csRef<iMeshWrapper> AddBoxMesh(const char* name, iSector* sector, const csVector3& pos,
                                 float half = 0.5f) {
    csRef<iStaticMeshObject> box(
        MakeStatic(engine, {MakeBoxMesh(csVector3(-half), csVector3(half))}));
    return csRef<iMeshWrapper>(engine->CreateMeshWrapper(box, name, sector, pos));
  }
  // GoogleTest builds a new fixture for each test, which gives each one a new engine. The engine
  // outlives the locals of the test body.
  csRef<iEngine> engine = MakeEngine();
};

// Two regions hold a sector of the same name, so the engine-wide search has to choose, while a
// search through a region sees that region's own sector.
TEST_F(SceneTest, FindSectorLooksInEveryRegionOldestFirst) {
  iRegion* menu = engine->CreateRegion("menu");
  iRegion* level = engine->CreateRegion("level");
  iSector* first = engine->CreateSector("Scene", menu);
  iSector* second = engine->CreateSector("Scene", level);
  iSector* other = engine->CreateSector("Cave", level);

  EXPECT_EQ(engine->FindSector("Scene"), first);
  EXPECT_EQ(engine->FindSector("Cave"), other);
  EXPECT_EQ(engine->FindSector("Nowhere"), nullptr);
  EXPECT_EQ(engine->FindSector(nullptr), nullptr);
  EXPECT_EQ(level->FindSector("Scene"), second);
  EXPECT_EQ(second->GetRegion(), level);

  // With the older region gone, the same name now leads to the younger sector.
  engine->RemoveRegion(menu);
  EXPECT_EQ(engine->FindSector("Scene"), second);
}

TEST_F(SceneTest, CreatingARegionTwiceGivesTheSameRegion) {
  iRegion* a = engine->CreateRegion("main");
  EXPECT_EQ(engine->CreateRegion("main"), a);
  EXPECT_EQ(engine->GetRegionCount(), 1u);
  EXPECT_EQ(engine->FindRegion("main"), a);
}

// Weak references show what died without keeping it alive. The second region is there to prove
// that removal stops at the region asked for.
TEST_F(SceneTest, RemovingARegionLeavesNothingOfItBehind) {
  int attachmentDeaths = 0;
  csWeakRef<iSector> sector, keptSector;
  csWeakRef<iMeshWrapper> mesh;
  csWeakRef<iCameraPosition> start;
  csWeakRef<iLight> lamp;
  csWeakRef<iRegion> regionRef;
  {
    // The strong references made in this block end with it, so whatever is still alive afterwards
    // is held by the engine.
    iRegion* region = engine->CreateRegion("main");
    regionRef = region;
    sector = engine->CreateSector("Scene", region);
    keptSector = engine->CreateSector("Other", engine->CreateRegion("other"));
    lamp = sector->AddPointLight("lamp", csVector3(0, 3, 0), 10, csColor(1, 1, 1));
    sector->SetSun(csVector3(0, -1, 0), csColor(1, 1, 1));
    csRef<iMeshWrapper> m = AddBoxMesh("rock", sector, csVector3(0, 0, 0));
    // Being in the region's sector is not enough to belong to the region. This call is what makes
    // the rock die with it, unlike the player below.
    region->Add(m);
    mesh = m;
    csRef<Attachment> collider(csPtr<Attachment>(new Attachment(attachmentDeaths)));
    // From here the mesh's object keeps the attachment alive, so its death shows that the mesh
    // really was destroyed.
    m->QueryObject()->ObjAdd(collider);
    start = engine->CreateCameraPosition("Camera", region, sector, csVector3(1, 2, 3), 0.5f);
  }
  // Checked before the removal, as a mesh that had already died would let the later checks pass
  // for the wrong reason.
  ASSERT_TRUE(mesh.IsValid());
  // A run-time mesh (an entity's) that stands in the region's sector.
  csRef<iMeshWrapper> player = AddBoxMesh("player", sector, csVector3(2, 0, 0));
  RecordingListener listener;
  engine->AddListener(&listener);

  engine->RemoveRegion(regionRef);

  EXPECT_FALSE(regionRef.IsValid());
  EXPECT_FALSE(sector.IsValid());
  EXPECT_FALSE(mesh.IsValid());
  EXPECT_FALSE(start.IsValid());
  EXPECT_FALSE(lamp.IsValid());
  EXPECT_EQ(attachmentDeaths, 1);
  EXPECT_EQ(engine->FindSector("Scene"), nullptr);
  EXPECT_EQ(engine->FindCameraPosition("Camera"), nullptr);
  EXPECT_EQ(engine->GetRegionCount(), 1u);
  EXPECT_TRUE(keptSector.IsValid());
  // The entity's mesh survives, in no sector: nothing points at the dead one.
  EXPECT_TRUE(player->IsInEngine());
  EXPECT_TRUE(player->GetMovable()->GetSectors().empty());
  // The region is announced before its meshes, while its count is still 1. The player stands in
  // the same sector but is neither counted nor announced, since it was not added to the region.
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"removing main with 1 meshes", "mesh rock"}));
  // The listener is a local and the engine outlives it, so it must be unregistered before the test
  // ends.
  engine->RemoveListener(&listener);
}

// A strong reference keeps the wrapper alive past the removal, so the engine has to clear the
// wrapper's links to region and sector rather than rely on its destruction.
TEST_F(SceneTest, AReferenceThatOutlivesItsRegionSeesAMeshOutOfTheEngine) {
  iRegion* region = engine->CreateRegion("main");
  iSector* sector = engine->CreateSector("Scene", region);
  csRef<iMeshWrapper> held = AddBoxMesh("rock", sector, csVector3(0, 0, 0));
  region->Add(held);
  engine->RemoveRegion(region);
  EXPECT_FALSE(held->IsInEngine());
  EXPECT_EQ(held->GetRegion(), nullptr);
  EXPECT_TRUE(held->GetMovable()->GetSectors().empty());
  EXPECT_EQ(engine->GetMeshCount(), 0u);
}

TEST_F(SceneTest, DeleteAllEmptiesTheEngine) {
  iRegion* region = engine->CreateRegion("main");
  iSector* sector = engine->CreateSector("Scene", region);
  csRef<iMeshWrapper> a = AddBoxMesh("a", sector, csVector3(0, 0, 0));
  // A start position with no region would be missed by a clean-up that only walked the regions.
  engine->CreateCameraPosition("Camera", nullptr, sector, csVector3(0, 0, 0), 0);
  engine->DeleteAll();
  EXPECT_EQ(engine->GetRegionCount(), 0u);
  EXPECT_EQ(engine->GetSectorCount(), 0u);
  EXPECT_EQ(engine->GetMeshCount(), 0u);
  EXPECT_EQ(engine->FindCameraPosition("Camera"), nullptr);
}

TEST_F(SceneTest, RemoveMeshTakesItOutOfSectorAndRegion) {
  iRegion* region = engine->CreateRegion("main");
  iSector* sector = engine->CreateSector("Scene", region);
  csRef<iMeshWrapper> m = AddBoxMesh("rock", sector, csVector3(0, 0, 0));
  region->Add(m);
  ASSERT_EQ(sector->GetMeshCount(), 1u);
  EXPECT_TRUE(engine->RemoveMesh(m));
  // A second removal finds nothing to do and reports false instead of failing.
  EXPECT_FALSE(engine->RemoveMesh(m));
  EXPECT_EQ(sector->GetMeshCount(), 0u);
  EXPECT_EQ(region->GetMeshCount(), 0u);
  EXPECT_EQ(engine->FindMesh("rock"), nullptr);
}

TEST_F(SceneTest, MovingToAnotherSectorUpdatesBothSectorLists) {
  iSector* a = engine->CreateSector("A");
  iSector* b = engine->CreateSector("B");
  csRef<iMeshWrapper> m = AddBoxMesh("walker", a, csVector3(0, 0, 0));
  EXPECT_EQ(a->FindMesh("walker"), m);
  // Position and sector change in one call, and the mesh must leave the old sector's list as it
  // joins the new one's.
  m->GetMovable()->SetPosition(b, csVector3(5, 0, 0));
  EXPECT_EQ(a->GetMeshCount(), 0u);
  EXPECT_EQ(b->FindMesh("walker"), m);
  EXPECT_EQ(m->GetMovable()->GetSectors().front(), b);
  // A null sector takes the mesh out of the scene's sectors while the wrapper itself lives on.
  m->GetMovable()->SetSector(nullptr);
  EXPECT_EQ(b->GetMeshCount(), 0u);
}

TEST_F(SceneTest, StartPositionsAreFoundByNameWithOrWithoutTheirRegion) {
  iRegion* menu = engine->CreateRegion("menu");
  iRegion* level = engine->CreateRegion("level");
  iSector* s = engine->CreateSector("Scene", level);
  iCameraPosition* inLevel =
      engine->CreateCameraPosition("Camera", level, s, csVector3(1, 2, 3), kPi / 2);
  EXPECT_EQ(engine->FindCameraPosition("Camera", level), inLevel);
  // A null region means search them all; naming the wrong region, as on the next check, finds
  // nothing.
  EXPECT_EQ(engine->FindCameraPosition("Camera", nullptr), inLevel);
  EXPECT_EQ(engine->FindCameraPosition("Camera", menu), nullptr);
  EXPECT_EQ(engine->FindCameraPosition("Elsewhere"), nullptr);
  EXPECT_EQ(inLevel->GetSector(), s);
  EXPECT_EQ(inLevel->GetRegion(), level);
}

TEST_F(SceneTest, AStartPositionPutsACameraThereFacingItsYRotation) {
  iSector* s = engine->CreateSector("Scene");
  const float yrot = kPi / 2;  // facing −X
  iCameraPosition* pos =
      engine->CreateCameraPosition("Camera", nullptr, s, csVector3(1, 2, 3), yrot);
  csRef<iCamera> camera(csCreateCamera());
  ASSERT_TRUE(pos->Load(camera));
  EXPECT_EQ(camera->GetSector(), s);
  EXPECT_EQ(camera->GetPosition(), csVector3(1, 2, 3));
  // A camera looks along its own −Z, and This2Other turns that into a world direction. For yrot
  // π/2 the expected (−sin, 0, −cos) is (−1, 0, 0).
  csVector3 forward = camera->GetTransform().GetThis2Other() * csVector3(0, 0, -1);
  EXPECT_NEAR(forward.x, -std::sin(yrot), kEps);
  EXPECT_NEAR(forward.y, 0, kEps);
  EXPECT_NEAR(forward.z, -std::cos(yrot), kEps);
}

// A negative pitch looks down: −0.3 gives y = sin(−0.3), about −0.296, and leaves cos(0.3), about
// 0.955, along +Z, which is above the 0.9 limit.
TEST_F(SceneTest, PitchTiltsTheCameraUpOrDown) {
  iSector* s = engine->CreateSector("Scene");
  iCameraPosition* pos =
      engine->CreateCameraPosition("Camera", nullptr, s, csVector3(0, 0, 0), kPi, -0.3f);
  csVector3 forward = pos->GetTransform().GetThis2Other() * csVector3(0, 0, -1);
  EXPECT_NEAR(forward.y, std::sin(-0.3f), kEps);
  EXPECT_GT(forward.z, 0.9f);  // yrot π faces +Z
}

// Eye and target share the height 5, so the view is level: forward is exactly +X and up stays +Y.
TEST_F(SceneTest, CameraLookAtTurnsItsMinusZTowardTheTarget) {
  csRef<iCamera> camera(csCreateCamera());
  camera->SetPosition(csVector3(0, 5, 0));
  camera->LookAt(csVector3(10, 5, 0));
  csVector3 forward = camera->GetTransform().GetThis2Other() * csVector3(0, 0, -1);
  csVector3 up = camera->GetTransform().GetThis2Other() * csVector3(0, 1, 0);
  EXPECT_NEAR(forward.x, 1, kEps);
  EXPECT_NEAR(up.y, 1, kEps);
}

// The plank is 4 long in x and 1 deep in z. A quarter turn about Y swaps the two, so around x = 10
// it spans 9.5 to 10.5, and z runs from −2 to 2.
TEST_F(SceneTest, WorldBoundingBoxFollowsTheMovable) {
  iSector* s = engine->CreateSector("Scene");
  csRef<iStaticMeshObject> plank(
      MakeStatic(engine, {MakeBoxMesh(csVector3(-2, 0, -0.5f), csVector3(2, 1, 0.5f))}));
  csRef<iMeshWrapper> m(engine->CreateMeshWrapper(plank, "plank", s, csVector3(10, 0, 0)));
  m->GetMovable()->GetTransform().SetThis2Other(csYRotMatrix3(kPi / 2));
  // The rotation was written straight into the transform, so UpdateMove follows before the world
  // box is read.
  m->GetMovable()->UpdateMove();
  csBox3 box = m->GetWorldBoundingBox();
  EXPECT_NEAR(box.Min().x, 9.5f, kEps);
  EXPECT_NEAR(box.Max().x, 10.5f, kEps);
  EXPECT_NEAR(box.Min().z, -2, kEps);
  EXPECT_NEAR(box.Max().z, 2, kEps);
}

TEST_F(SceneTest, ObjectChildrenAreFoundByInterface) {
  iSector* s = engine->CreateSector("Scene");
  csRef<iMeshWrapper> m = AddBoxMesh("rock", s, csVector3(0, 0, 0));
  csRef<iCamera> child(csCreateCamera());  // any object with an interface of its own
  m->QueryObject()->ObjAdd(child);
  EXPECT_EQ(csGetChild<iCamera>(m->QueryObject()), child);
  // Asking for an interface that no child has gives null, not the nearest child.
  EXPECT_EQ(csGetChild<iSector>(m->QueryObject()), nullptr);
  m->QueryObject()->ObjRemove(child);
  EXPECT_EQ(m->QueryObject()->GetChildCount(), 0u);
}

// ---- Nearby searches --------------------------------------------------------

struct NearbyCase {
  // Also serves as the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  bool empty;     // a mesh with no geometry (an empty thing)
  csVector3 pos;  // where the mesh stands; boxes reach 0.5 each way
  bool hidden;
  bool sphere;  // search shape: sphere at (0,0,0) radius 2, or box ±2
  bool includeHidden;
  bool found;
};
// Makes GoogleTest print the label of a failing case instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const NearbyCase& c) { return os << c.label; }

// SceneTest already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class NearbySearch : public SceneTest, public ::testing::WithParamInterface<NearbyCase> {};

TEST_P(NearbySearch, FindsMeshesWhoseBoxMeetsTheArea) {
  const NearbyCase& c = GetParam();
  iSector* here = engine->CreateSector("Here");
  iSector* there = engine->CreateSector("There");
  csRef<iMeshWrapper> m;
  if (c.empty) {
    csRef<iMeshObject> nothing(engine->CreateEmptyMeshObject());
    // With no geometry to give it a box, this mesh is matched by the point where it stands.
    m = csRef<iMeshWrapper>(engine->CreateMeshWrapper(nothing, "target", here, c.pos));
  } else {
    m = AddBoxMesh("target", here, c.pos);
  }
  m->SetHidden(c.hidden);
  // The same mesh in another sector is never found from here.
  csRef<iMeshWrapper> elsewhere = AddBoxMesh("elsewhere", there, csVector3(0, 0, 0));

  // The list starts with a mesh that must not be in the result, so a search that only appended
  // would fail. That mesh sits at the origin, inside both shapes, and is kept out by its sector
  // alone.
  std::vector<iMeshWrapper*> out{elsewhere};  // cleared by the search
  if (c.sphere)
    engine->GetNearbyMeshes(here, csVector3(0, 0, 0), 2.0f, c.includeHidden, out);
  else
    engine->GetNearbyMeshes(here, csBox3(-2, -2, -2, 2, 2, 2), c.includeHidden, out);
  std::vector<iMeshWrapper*> expected;
  if (c.found) expected.push_back(m);
  EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NearbySearch,
    ::testing::Values(
        NearbyCase{"box_inside_sphere", false, {1, 0, 0}, false, true, false, true},
        NearbyCase{"box_edge_touches_sphere", false, {2.4f, 0, 0}, false, true, false, true},
        NearbyCase{"box_beyond_sphere", false, {2.6f, 0, 0}, false, true, false, false},
        NearbyCase{"box_corner_outside_sphere", false, {2.0f, 2.0f, 0}, false, true, false, false},
        NearbyCase{"box_corner_inside_box", false, {2.4f, 2.4f, 2.4f}, false, false, false, true},
        NearbyCase{"box_beyond_box", false, {2.6f, 0, 0}, false, false, false, false},
        NearbyCase{"hidden_box_skipped", false, {0, 0, 0}, true, true, false, false},
        NearbyCase{"hidden_box_included", false, {0, 0, 0}, true, true, true, true},
        NearbyCase{"hidden_in_box_search", false, {0, 0, 0}, true, false, true, true},
        NearbyCase{"empty_thing_inside_sphere", true, {1.9f, 0, 0}, false, true, false, true},
        NearbyCase{
            "empty_thing_just_outside_sphere", true, {2.1f, 0, 0}, false, true, false, false},
        NearbyCase{"empty_thing_inside_box", true, {1.9f, -1.9f, 1.9f}, false, false, false, true},
        NearbyCase{"empty_thing_outside_box", true, {2.1f, 0, 0}, false, false, false, false},
        NearbyCase{"hidden_empty_thing", true, {0, 0, 0}, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Static geometry ----------------------------------------------------------

TEST_F(SceneTest, StaticMeshDropsTrianglesThatIndexPastItsVertices) {
  csRef<iStaticMeshObject> object(engine->CreateStaticMeshObject());
  // The version is compared just for being different, so the test does not depend on how it is
  // counted.
  uint32_t before = object->GetGeometryVersion();
  csRenderMesh piece = MakeGroundMesh(1, 0, csColor4());
  // The ground has four vertices, so index 99 is out of range. The whole triangle goes, not just
  // the bad index, leaving 2 triangles and 6 indices.
  piece.indices.insert(piece.indices.end(), {0, 1, 99});
  object->AddRenderMesh(piece);
  EXPECT_NE(object->GetGeometryVersion(), before);
  EXPECT_EQ(object->GetTriangleCount(), 2u);
  EXPECT_EQ(object->GetRenderMeshes()[0].indices.size(), 6u);
}

TEST_F(SceneTest, CollisionTrianglesLeaveOutBlendedPieces) {
  csRenderMesh glass = MakeBoxMesh(csVector3(-1), csVector3(1));
  glass.material.blend = csBlendMode::Alpha;
  csRef<iStaticMeshObject> object(MakeStatic(
      engine, {MakeGroundMesh(5, 0, csColor4()), glass, MakeGroundMesh(5, 2, csColor4())}));
  // A leftover vertex shows that the call replaces the contents of the lists rather than adding to
  // them.
  std::vector<csVector3> vertices{csVector3(9, 9, 9)};
  std::vector<uint32_t> indices;
  object->GetCollisionTriangles(vertices, indices);
  // Two grounds of 4 vertices and 6 indices each give 8 and 12; the glass box would have added 24
  // vertices. Index 6 is the first of the second ground, so it must be shifted past the first
  // ground's 4 vertices to land at height 2.
  ASSERT_EQ(vertices.size(), 8u);
  ASSERT_EQ(indices.size(), 12u);
  // The second ground's indices point at its own vertices.
  EXPECT_EQ(vertices[indices[6]].y, 2.0f);
  csBox3 box = object->GetObjectBoundingBox();
  EXPECT_EQ(box.Min().y, -1.0f);  // the bounding box still counts the glass
}

// An empty box, not a zero-sized one at the origin, is what lets callers tell that there is no
// geometry.
TEST_F(SceneTest, EmptyMeshObjectHasNoGeometry) {
  csRef<iMeshObject> nothing(engine->CreateEmptyMeshObject());
  EXPECT_TRUE(nothing->GetObjectBoundingBox().Empty());
  EXPECT_TRUE(nothing->GetRenderMeshes().empty());
}

// A new mesh starts collidable and with null user data. The engine hands back the same pointer it
// was given, so the caller can find its own object from a mesh.
TEST_F(SceneTest, UserDataAndCollideFlagAreKeptForTheOwner) {
  iSector* s = engine->CreateSector("Scene");
  csRef<iMeshWrapper> m = AddBoxMesh("rock", s, csVector3(0, 0, 0));
  int entity = 0;
  EXPECT_EQ(m->GetUserData(), nullptr);
  EXPECT_TRUE(m->IsCollidable());
  m->SetUserData(&entity);
  m->SetCollidable(false);
  EXPECT_EQ(m->GetUserData(), &entity);
  EXPECT_FALSE(m->IsCollidable());
}

}  // namespace
