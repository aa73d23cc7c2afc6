// "pczonemanager" and "pcregion" with real maps: nothing loads before the
// first pointing; the first pointing loads the map, its entities and its
// behaviours and places the camera and mesh at the start; every failure
// gives its own nonzero result; removing the world entity leaves nothing of
// its world behind, however often the worlds change.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entity/api/pc/camera.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pc/region.h"
#include "entity/api/pc/zonemanager.h"
#include "entity/blxml/xml_behaviour_layer.h"
#include "entity/pc/camera.h"
#include "tests/entity/zone_env.h"

namespace {

// Builds small worlds in a test environment and points entities into them, then reads the engine,
// the physical layer and the behaviour layer to see what was loaded, placed or removed. A test
// usually calls MakeWorld, which only declares a zone, a region and a map file, and then
// PointCamera, which loads the region on first use and puts the named entity at a start. Removing
// the world entity is the way back: its sectors, map entities and behaviours must go with it. The
// expected counts come from this map: two sectors, plus two entities that join the world entity to
// make three.
constexpr const char* kWorldMap = R"(<world>
  <sector name="Scene">
    <light pos="0 10 0" radius="50"/>
    <start name="Camera" pos="1 2 3" yrot="1.5"/>
    <start name="Other" pos="-4 0 8"/>
  </sector>
  <sector name="Cellar"/>
  <behaviour name="wave"><on message="hello"><print text="hi"/></on></behaviour>
  <entity name="sign" behaviour="wave">
    <propclass name="pcproperties"><property name="n" long="1"/></propclass>
  </entity>
  <entity name="post"/>
</world>
)";

class ZoneTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the default map is written again every time
  // and no test sees files or counts from another.
  void SetUp() override { env.Write("level/world", kWorldMap); }

  // A world entity as the game builds one: zone and region "main" with the
  // map `file` in /test/level, and the region settings.
  csRef<iCelEntity> MakeWorld(const char* name, const char* file = "world") {
    // The list of property class names is variadic and ends at the null pointer. The cast gives
    // that end marker the same type as the names before it.
    csRef<iCelEntity> world(env.pl->CreateEntity(name, nullptr, nullptr, "pczonemanager",
                                                 "pcregion", "pcdefaultcamera", "pcproperties",
                                                 static_cast<const char*>(nullptr)));
    // The zone manager needs the whole chain: a zone, a region linked to it, and a map file in the
    // region. Building it loads nothing; that waits for PointCamera.
    csRef<iPcZoneManager> zones(celQueryPropertyClassEntity<iPcZoneManager>(world));
    iCelZone* zone = zones->CreateZone("main");
    iCelRegion* region = zones->CreateRegion("main");
    zone->LinkRegion(region);
    iCelMapFile* map = region->CreateMapFile();
    map->SetPath("/test/level");
    map->SetFile(file);
    csRef<iPcRegion> settings(celQueryPropertyClassEntity<iPcRegion>(world));
    // The path, file and region name repeat what the zone manager was given above, so that both
    // property classes describe the same world.
    settings->SetWorldFile("/test/level", file);
    settings->SetRegionName("main");
    return world;
  }
  static csRef<iPcZoneManager> Zones(iCelEntity* world) {
    return celQueryPropertyClassEntity<iPcZoneManager>(world);
  }
  // Gives the concrete camera, whose sector and eye the tests read, or null if the entity has no
  // such camera. The local reference is dropped on return, so the pointer is good only while the
  // entity keeps its camera.
  static celPcDefaultCamera* Camera(iCelEntity* e) {
    csRef<iPcCamera> camera(celQueryPropertyClassEntity<iPcCamera>(e));
    return dynamic_cast<celPcDefaultCamera*>(static_cast<iPcCamera*>(camera));
  }
  // Asks the XML behaviour layer itself, so a definition left behind is seen even when no entity
  // uses it any more.
  bool Defined(const char* behaviour) {
    csRef<iCelXmlBehaviourDefinitions> defs(
        scfQueryInterface<iCelXmlBehaviourDefinitions>(env.xml));
    return defs->IsDefined(behaviour);
  }

  WorldEnvironment env;
};

TEST_F(ZoneTest, TheFirstPointingLoadsTheMapAndPlacesTheCamera) {
  csRef<iCelEntity> menu = MakeWorld("menu");
  csRef<iPcZoneManager> zones = Zones(menu);
  EXPECT_FALSE(zones->FindRegion("main")->IsLoaded());
  EXPECT_EQ(env.engine->GetSectorCount(), 0u) << "declaring a map loads nothing";
  EXPECT_EQ(env.pl->FindEntity("sign"), nullptr);

  ASSERT_EQ(zones->PointCamera("menu", "main", "Camera"), CEL_ZONEERROR_OK) << env.log->All();
  EXPECT_TRUE(zones->FindRegion("main")->IsLoaded());
  EXPECT_EQ(zones->GetLastActivatedRegion(), zones->FindRegion("main"));
  iSector* scene = env.engine->FindSector("Scene");
  ASSERT_TRUE(scene);
  // Scene and Cellar: the whole map is loaded, not just the sector that holds the chosen start.
  EXPECT_EQ(env.engine->GetSectorCount(), 2u);
  ASSERT_TRUE(env.pl->FindEntity("sign"));
  EXPECT_TRUE(env.pl->FindEntity("post"));
  EXPECT_TRUE(Defined("wave"));
  EXPECT_STREQ(env.pl->FindEntity("sign")->GetBehaviour()->GetName(), "wave");

  celPcDefaultCamera* camera = Camera(menu);
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->GetSector(), scene);
  EXPECT_EQ(camera->GetEye(), csVector3(1, 2, 3));
  // Frames are run to show that the camera's own update does not move it from where the pointing
  // put it.
  env.Frames(3);
  EXPECT_EQ(camera->GetEye(), csVector3(1, 2, 3)) << "a camera without a mesh stays put";

  // A second pointing into the same region only moves the camera. The counts below would grow if
  // the map were read again.
  ASSERT_EQ(zones->PointCamera("menu", "main", "Other"), CEL_ZONEERROR_OK);
  EXPECT_EQ(camera->GetEye(), csVector3(-4, 0, 8));
  EXPECT_EQ(env.engine->GetSectorCount(), 2u) << "a loaded region is not loaded again";
  // The three are the world entity "menu" and the map's "sign" and "post".
  EXPECT_EQ(env.pl->GetEntityCount(), 3u) << "nor are its entities made twice";
  EXPECT_EQ(env.log->Problems(), 0) << env.log->All();
}

TEST_F(ZoneTest, PointingAtNoStartTakesTheFirstOne) {
  csRef<iCelEntity> menu = MakeWorld("menu");
  // A null start name is a valid request, unlike an unknown one. The map lists "Camera" before
  // "Other", so the eye goes to (1, 2, 3).
  ASSERT_EQ(Zones(menu)->PointCamera("menu", "main", nullptr), CEL_ZONEERROR_OK);
  EXPECT_EQ(Camera(menu)->GetEye(), csVector3(1, 2, 3));
}

TEST_F(ZoneTest, TheCameraPointsItselfThroughTheZoneManager) {
  csRef<iCelEntity> menu = MakeWorld("menu");
  csRef<iPcCamera> camera(celQueryPropertyClassEntity<iPcCamera>(menu));
  // The unknown start is tried first, so the next call also shows that a failed attempt does not
  // block a later good one.
  EXPECT_FALSE(camera->SetZoneManager(Zones(menu), true, "main", "Nowhere"));
  EXPECT_TRUE(camera->SetZoneManager(Zones(menu), true, "main", "Other"));
  EXPECT_EQ(Camera(menu)->GetEye(), csVector3(-4, 0, 8));
  EXPECT_TRUE(Zones(menu)->FindRegion("main")->IsLoaded());
}

TEST_F(ZoneTest, PointingPlacesTheMeshAtTheStart) {
  csRef<iCelEntity> level = MakeWorld("level");
  // The player is not the entity that owns the zone manager: PointCamera finds whom to place by
  // name, so any entity of the layer can be sent into this world.
  csRef<iCelEntity> player(env.pl->CreateEntity("player", nullptr, nullptr, "pcdefaultcamera",
                                                "pcmesh", "pclinearmovement",
                                                static_cast<const char*>(nullptr)));
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(player));
  mesh->CreateEmptyThing();
  ASSERT_EQ(Zones(level)->PointCamera("player", "main", "Camera"), CEL_ZONEERROR_OK);
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(player));
  EXPECT_EQ(move->GetPosition(), csVector3(1, 2, 3));
  // The yrot of the map is in radians and arrives unchanged.
  EXPECT_FLOAT_EQ(move->GetYRotation(), 1.5f);
  EXPECT_EQ(move->GetSector(), env.engine->FindSector("Scene"));
  ASSERT_TRUE(mesh->GetMesh());
  // The movement class and the mesh's movable each report a place, and both must agree with the
  // start, since the engine works from the movable.
  iMovable* movable = mesh->GetMesh()->GetMovable();
  // Checked with ASSERT because front() on an empty list is undefined.
  ASSERT_FALSE(movable->GetSectors().empty());
  EXPECT_EQ(movable->GetSectors().front(), env.engine->FindSector("Scene"));
  EXPECT_EQ(movable->GetPosition(), csVector3(1, 2, 3));
}

TEST_F(ZoneTest, AMeshWithoutMovementIsPlacedAndTurned) {
  csRef<iCelEntity> level = MakeWorld("level");
  csRef<iCelEntity> statue(env.pl->CreateEntity("statue", nullptr, nullptr, "pcmesh",
                                                static_cast<const char*>(nullptr)));
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(statue));
  mesh->CreateEmptyThing();
  ASSERT_EQ(Zones(level)->PointCamera("statue", "main", "Camera"), CEL_ZONEERROR_OK);
  const csReversibleTransform& t = mesh->GetMesh()->GetMovable()->GetTransform();
  EXPECT_EQ(t.GetOrigin(), csVector3(1, 2, 3));
  // With no movement class to ask for the angle, the facing is read from the transform. Forward is
  // −z in the mesh's own frame, so a turn of 1.5 must carry (0, 0, −1) to (−sin 1.5, 0, −cos 1.5),
  // about (−0.997, 0, −0.071).
  csVector3 facing = t.GetThis2Other() * csVector3(0, 0, -1);
  EXPECT_NEAR(facing.x, -std::sin(1.5f), 1e-5f);
  EXPECT_NEAR(facing.z, -std::cos(1.5f), 1e-5f);
}

// A pointing that must fail, and how.
struct BadPointing {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  const char* file;    // the map file the region names
  const char* entity;  // who is pointed
  const char* region;
  // Null asks for the first start of the map.
  const char* start;
  // One of the CEL_ZONEERROR values, compared with what PointCamera returns.
  int result;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one ZoneTest already has.
class ZoneFailureTest : public ZoneTest, public ::testing::WithParamInterface<BadPointing> {};

TEST_P(ZoneFailureTest, GivesItsReasonAndLeavesNothingLoaded) {
  const BadPointing& c = GetParam();
  // The sector is never closed, so this map is not well-formed XML. The next one is well-formed
  // and has an entity, but no start to point at.
  env.Write("level/broken", "<world><sector name=\"Scene\"></world>");
  env.Write("level/nostart", "<world><sector name=\"Scene\"/><entity name=\"sign\"/></world>");
  csRef<iCelEntity> menu = MakeWorld("menu", c.file);
  EXPECT_EQ(Zones(menu)->PointCamera(c.entity, c.region, c.start), c.result) << env.log->All();
  // Only these two results promise that nothing was loaded. With a bad start or entity the map may
  // be in place by the time the fault is found, so the counts are left unchecked until the removal
  // below.
  if (c.result == CEL_ZONEERROR_LOAD || c.result == CEL_ZONEERROR_BADREGION) {
    EXPECT_EQ(env.engine->GetSectorCount(), 0u);
    EXPECT_EQ(env.engine->GetRegionCount(), 0u);
    // The one entity left is the world entity itself.
    EXPECT_EQ(env.pl->GetEntityCount(), 1u) << "no map entity outlives a failed load";
    EXPECT_FALSE(Zones(menu)->FindRegion("main")->IsLoaded());
  }
  // Runs after every kind of failure, so a map that did load before the pointing failed must be
  // unloaded here too.
  env.pl->RemoveEntity(menu);
  EXPECT_EQ(env.engine->GetSectorCount(), 0u);
  EXPECT_EQ(env.pl->GetEntityCount(), 0u);
}

// Each row spoils one thing and keeps the rest valid, so the result can have only one cause.
// MapWithoutStarts passes a null start, which succeeds on the default map, so there the missing
// starts are to blame.
INSTANTIATE_TEST_SUITE_P(
    Pointings, ZoneFailureTest,
    ::testing::Values(
        BadPointing{"UnknownRegion", "world", "menu", "elsewhere", "Camera",
                    CEL_ZONEERROR_BADREGION},
        BadPointing{"UnknownStart", "world", "menu", "main", "Nowhere", CEL_ZONEERROR_BADSTART},
        BadPointing{"MapWithoutStarts", "nostart", "menu", "main", nullptr, CEL_ZONEERROR_BADSTART},
        BadPointing{"MissingMap", "absent", "menu", "main", "Camera", CEL_ZONEERROR_LOAD},
        BadPointing{"MalformedMap", "broken", "menu", "main", "Camera", CEL_ZONEERROR_LOAD},
        BadPointing{"MapOutsideTheDataSet", "../../etc/passwd", "menu", "main", "Camera",
                    CEL_ZONEERROR_LOAD},
        BadPointing{"UnknownEntity", "world", "nobody", "main", "Camera", CEL_ZONEERROR_BADENTITY}),
    [](const ::testing::TestParamInfo<BadPointing>& info) { return info.param.label; });

TEST_F(ZoneTest, RemovingTheWorldEntityUnloadsEverythingItLoaded) {
  csRef<iCelEntity> menu = MakeWorld("menu");
  csRef<iCelEntity> player(env.pl->CreateEntity("player", nullptr, nullptr, "pcmesh",
                                                static_cast<const char*>(nullptr)));
  csRef<iPcMesh>(celQueryPropertyClassEntity<iPcMesh>(player))->CreateEmptyThing();
  ASSERT_EQ(Zones(menu)->PointCamera("menu", "main", "Camera"), CEL_ZONEERROR_OK);
  ASSERT_EQ(Zones(menu)->PointCamera("player", "main", "Camera"), CEL_ZONEERROR_OK);
  // A weak reference does not keep the sector alive, so it can show that the object was destroyed
  // and not merely taken off the engine's list.
  csWeakRef<iSector> scene(env.engine->FindSector("Scene"));
  ASSERT_TRUE(scene.IsValid());

  // The player was not made by the map, so it does not go with the world and has to be removed by
  // itself for the entity count to reach zero.
  env.pl->RemoveEntity(player);
  env.pl->RemoveEntity(menu);
  EXPECT_EQ(env.engine->GetSectorCount(), 0u);
  EXPECT_EQ(env.engine->GetRegionCount(), 0u);
  EXPECT_EQ(env.engine->GetMeshCount(), 0u);
  EXPECT_FALSE(scene.IsValid()) << "the sector object itself is gone";
  EXPECT_EQ(env.pl->GetEntityCount(), 0u) << "the map's entities went with their world";
  EXPECT_FALSE(Defined("wave"));
  // Frames on the emptied world would run into anything that still pointed at the removed sectors
  // or entities.
  env.Frames(2);
}

TEST_F(ZoneTest, UnloadingDropsTheCollisionShapesOfTheWorld) {
  // Two by two pixels of four bytes each, all with the same value, which makes level ground.
  std::vector<uint8_t> flat(2 * 2 * 4, 128);
  ASSERT_TRUE(env.imageIO->SavePNG((env.dir / "level" / "flat.png").c_str(), flat.data(), 2, 2));
  env.Write("level/field", R"(<world><sector name="Field">
    <terrain name="ground" heightmap="flat.png" size="10" height="2"/>
    <start name="Camera" pos="5 3 5"/>
  </sector></world>)");
  csRef<iCelEntity> level = MakeWorld("level", "field");
  ASSERT_EQ(Zones(level)->PointCamera("level", "main", "Camera"), CEL_ZONEERROR_OK)
      << env.log->All();
  // The collision side is brought up to date with the engine before its counts are read, here
  // after the load and again after the removal.
  env.collide->Synchronize();
  EXPECT_EQ(env.collide->GetStaticMeshCount(), 1u);
  EXPECT_GT(env.collide->GetStaticTriangleCount(), 0u);
  env.pl->RemoveEntity(level);
  env.collide->Synchronize();
  EXPECT_EQ(env.collide->GetStaticMeshCount(), 0u);
  EXPECT_EQ(env.collide->GetStaticTriangleCount(), 0u);
}

TEST_F(ZoneTest, ChangingWorldsAgainAndAgainLeavesOneWorldEachTime) {
  env.Write("level/startmenu", R"(<world>
    <sector name="Menu"><start name="Camera" pos="0 1 0"/></sector>
    <behaviour name="press"><on message="pcbillboard_select"><print text="x"/></on></behaviour>
    <entity name="button" behaviour="press"><propclass name="pcbillboard"/></entity>
  </world>)");
  // The rounds reuse the same entity, region and map names, so anything left from one world would
  // show in the next one's counts: a surviving Menu sector, for example, would make three sectors
  // in the level instead of two.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    csRef<iCelEntity> menu = MakeWorld("menu", "startmenu");
    ASSERT_EQ(Zones(menu)->PointCamera("menu", "main", "Camera"), CEL_ZONEERROR_OK);
    EXPECT_EQ(env.engine->GetSectorCount(), 1u);
    // The world entity and its "button".
    EXPECT_EQ(env.pl->GetEntityCount(), 2u);
    env.Frames(2);
    // As the game does it: every entity goes, the world entity among them.
    env.pl->RemoveEntities();
    EXPECT_FALSE(Defined("press"));
    csRef<iCelEntity> level = MakeWorld("level");
    ASSERT_EQ(Zones(level)->PointCamera("level", "main", "Camera"), CEL_ZONEERROR_OK);
    EXPECT_EQ(env.engine->GetSectorCount(), 2u);
    EXPECT_EQ(env.engine->FindSector("Menu"), nullptr);
    EXPECT_EQ(env.pl->GetEntityCount(), 3u);
    env.Frames(2);
    env.pl->RemoveEntities();
    EXPECT_EQ(env.engine->GetSectorCount(), 0u);
    EXPECT_EQ(env.engine->GetRegionCount(), 0u);
    EXPECT_EQ(env.pl->GetEntityCount(), 0u);
  }
  EXPECT_EQ(env.log->Problems(), 0) << env.log->All();
}

TEST_F(ZoneTest, EachWorldFindsItsOwnSectorsEvenWithTheSameNames) {
  csRef<iCelEntity> a = MakeWorld("a");
  csRef<iCelEntity> b = MakeWorld("b");
  csRef<iPcRegion> regionA(celQueryPropertyClassEntity<iPcRegion>(a));
  csRef<iPcRegion> regionB(celQueryPropertyClassEntity<iPcRegion>(b));
  EXPECT_EQ(regionA->FindSector("Scene"), nullptr) << "nothing is loaded yet";
  ASSERT_EQ(Zones(a)->PointCamera("a", "main", "Camera"), CEL_ZONEERROR_OK);
  ASSERT_EQ(Zones(b)->PointCamera("b", "main", "Camera"), CEL_ZONEERROR_OK);
  // Both worlds call their region "main" and read the same file, yet the engine must keep their
  // contents apart.
  EXPECT_EQ(env.engine->GetRegionCount(), 2u) << "two loads of one map are two regions";
  iSector* sceneA = regionA->FindSector("Scene");
  iSector* sceneB = regionB->FindSector("Scene");
  ASSERT_TRUE(sceneA && sceneB);
  EXPECT_NE(sceneA, sceneB);
  // Sectors of one load share one engine region, which is how a world's own Cellar can be told
  // from the other's.
  EXPECT_EQ(regionA->FindSector("Cellar")->GetRegion(), sceneA->GetRegion());
  EXPECT_EQ(regionA->FindSector("Attic"), nullptr);

  env.pl->RemoveEntity(a);
  EXPECT_EQ(regionB->FindSector("Scene"), sceneB) << "the other world is untouched";
  // Four sectors were loaded, and the two of the second world remain.
  EXPECT_EQ(env.engine->GetSectorCount(), 2u);
}

}  // namespace
