// FindNearbyEntities: which entities a sphere or a box search returns, from
// the engine's meshes and the entities they belong to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entity/api/pc/mesh.h"
#include "tests/entity/zone_env.h"

namespace {

// Gives each test a fresh world with two sectors. Searches through Sphere look only in `scene`,
// and `elsewhere` holds entities that must not turn up.
class NearbyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = env.engine->CreateSector("Scene");
    elsewhere = env.engine->CreateSector("Elsewhere");
  }

  // An entity whose mesh stands at `pos` in `sector`.
  csRef<iCelEntity> Place(const char* name, const csVector3& pos, iSector* sector) {
    // The names of the property classes end with a null `const char*`, so the list can be of any
    // length.
    csRef<iCelEntity> e(
        env.pl->CreateEntity(name, nullptr, nullptr, "pcmesh", static_cast<const char*>(nullptr)));
    csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(e));
    mesh->CreateEmptyThing();
    mesh->MoveMesh(sector, pos);
    return e;
  }
  // Sorted, so the expectations do not depend on the order in which the search meets the meshes.
  // Duplicates are kept, which lets a test notice an entity that was listed twice.
  static std::vector<std::string> Names(iCelEntityList* list) {
    std::vector<std::string> names;
    for (size_t i = 0; i < list->GetCount(); ++i) names.push_back(list->Get(i)->GetName());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Sphere(const csVector3& centre, float radius, bool hidden = false) {
    // The list is released when this returns, and only copied names leave. Tests that care about
    // the list's own lifetime call FindNearbyEntities directly.
    csRef<iCelEntityList> found(env.pl->FindNearbyEntities(scene, centre, radius, hidden));
    return Names(found);
  }

  WorldEnvironment env;
  // Plain pointers that hold no reference, so they are good only as long as the engine in `env`
  // keeps the sectors.
  iSector* scene = nullptr;
  iSector* elsewhere = nullptr;
  using Names_t = std::vector<std::string>;
};

TEST_F(NearbyTest, ASphereFindsTheEntitiesWithinItsRadius) {
  csRef<iCelEntity> a = Place("a", csVector3(0.3f, 0, 0), scene);
  csRef<iCelEntity> b = Place("b", csVector3(0, 0.9f, 0), scene);
  csRef<iCelEntity> c = Place("c", csVector3(0, 0, 2), scene);
  // At 0.2 from the origin this is closer than `a`, so only its sector keeps it out of the
  // results.
  csRef<iCelEntity> d = Place("d", csVector3(0.2f, 0, 0), elsewhere);
  EXPECT_EQ(Sphere(csVector3(0, 0, 0), 1), (Names_t{"a", "b"}));
  EXPECT_EQ(Sphere(csVector3(0, 0, 0), 0.5f), (Names_t{"a"}));
  EXPECT_EQ(Sphere(csVector3(0, 0, 2.4f), 0.5f), (Names_t{"c"}));
  EXPECT_EQ(Sphere(csVector3(50, 0, 0), 1), (Names_t{}));
  // The result is an empty list and not a null pointer, so callers can read the count without a
  // check.
  csRef<iCelEntityList> none(env.pl->FindNearbyEntities(nullptr, csVector3(0, 0, 0), 5, true));
  EXPECT_EQ(none->GetCount(), 0u) << "no sector, nothing near";
}

TEST_F(NearbyTest, ABoxFindsTheEntitiesInsideIt) {
  csRef<iCelEntity> a = Place("a", csVector3(1, 0, 1), scene);
  csRef<iCelEntity> b = Place("b", csVector3(-1, 0, 1), scene);
  csRef<iCelEntity> c = Place("c", csVector3(1, 3, 1), scene);
  // This box leaves out `b` by x = -1 and `c` by y = 3, so two axes are tested separately. The
  // larger box below takes in all three.
  csRef<iCelEntityList> found(env.pl->FindNearbyEntities(scene, csBox3(0, -1, 0, 2, 1, 2), false));
  EXPECT_EQ(Names(found), (Names_t{"a"}));
  found = env.pl->FindNearbyEntities(scene, csBox3(-2, -1, 0, 2, 4, 2), false);
  EXPECT_EQ(Names(found), (Names_t{"a", "b", "c"}));
}

TEST_F(NearbyTest, HiddenEntitiesCountOnlyWhenAskedFor) {
  csRef<iCelEntity> shown = Place("shown", csVector3(0, 0, 0), scene);
  csRef<iCelEntity> hidden = Place("hidden", csVector3(0, 0, 0.1f), scene);
  csRef<iPcMesh>(celQueryPropertyClassEntity<iPcMesh>(hidden))->Hide();
  EXPECT_EQ(Sphere(csVector3(0, 0, 0), 1), (Names_t{"shown"}));
  EXPECT_EQ(Sphere(csVector3(0, 0, 0), 1, true), (Names_t{"hidden", "shown"}));
}

TEST_F(NearbyTest, OnlyEntitiesStillInPlayAreFound) {
  csRef<iCelEntity> gone = Place("gone", csVector3(0, 0, 0), scene);
  csRef<iCelEntity> kept = Place("kept", csVector3(0, 0, 0), scene);
  // `gone` still holds a reference, so the object lives on after its removal. The search must
  // therefore go by whether an entity is in play, not by whether it still exists.
  env.pl->RemoveEntity(gone);
  EXPECT_EQ(Sphere(csVector3(0, 0, 0), 1), (Names_t{"kept"}));

  // Meshes of no entity (scenery), or claiming one that left play.
  csRef<iMeshWrapper> scenery(
      env.engine->CreateMeshWrapper(nullptr, "rock", scene, csVector3(0, 0, 0)));
  csRef<iMeshWrapper> stale(
      env.engine->CreateMeshWrapper(nullptr, "ghost", scene, csVector3(0, 0, 0)));
  // A mesh names its entity through its user data. This one points at the removed entity, which
  // the local reference keeps valid, while the rock above has no entity at all.
  stale->SetUserData(static_cast<iCelEntity*>(gone));
  EXPECT_EQ(Sphere(csVector3(0, 0, 0), 1), (Names_t{"kept"}));
}

TEST_F(NearbyTest, AnEntityWithTwoMeshesNearbyIsFoundOnce) {
  csRef<iCelEntity> twin = Place("twin", csVector3(0, 0, 0), scene);
  csRef<iMeshWrapper> extra(
      env.engine->CreateMeshWrapper(nullptr, "extra", scene, csVector3(0.1f, 0, 0)));
  // Ties a second mesh to the same entity. Both lie within the radius, so a search that added one
  // entry per mesh would return "twin" twice.
  extra->SetUserData(static_cast<iCelEntity*>(twin));
  EXPECT_EQ(Sphere(csVector3(0, 0, 0), 1), (Names_t{"twin"}));
}

// Searches hand out one reused list: a list still held must not change
// under its holder, and a released one must not keep its entities alive.
TEST_F(NearbyTest, AListStillHeldKeepsItsEntitiesAndAReleasedOneLetsThemGo) {
  csRef<iCelEntity> a = Place("a", csVector3(0, 0, 0), scene);
  csRef<iCelEntity> b = Place("b", csVector3(5, 0, 0), scene);
  csRef<iCelEntityList> nearA(env.pl->FindNearbyEntities(scene, csVector3(0, 0, 0), 1, false));
  csRef<iCelEntityList> nearB(env.pl->FindNearbyEntities(scene, csVector3(5, 0, 0), 1, false));
  // Both lists are held at once, so the second search must not refill the first one's list.
  EXPECT_NE(static_cast<iCelEntityList*>(nearA), static_cast<iCelEntityList*>(nearB));
  EXPECT_EQ(Names(nearA), (Names_t{"a"}));
  EXPECT_EQ(Names(nearB), (Names_t{"b"}));

  // Released, the list is refilled by the next search.
  csWeakRef<iCelEntityList> released(nearB);
  nearB = nullptr;
  csRef<iCelEntityList> again(env.pl->FindNearbyEntities(scene, csVector3(0, 0, 0), 1, false));
  // The weak reference outlives the caller's release, which shows that the list is still held
  // elsewhere, ready for reuse.
  ASSERT_NE(static_cast<iCelEntityList*>(released), nullptr);
  EXPECT_EQ(static_cast<iCelEntityList*>(again), static_cast<iCelEntityList*>(released))
      << "no new list in the steady state";
  // The reused list held `b` before, so this also shows that it is emptied before it is refilled.
  EXPECT_EQ(Names(again), (Names_t{"a"}));
  EXPECT_EQ(Names(nearA), (Names_t{"a"}));
  again = nullptr;
  nearA = nullptr;

  // Nothing but the caller held `b` through the released list.
  csWeakRef<iCelEntity> watch(b);
  // A weak reference clears only when the last strong one goes. The entity must leave play and the
  // local reference must be dropped before the check means anything.
  env.pl->RemoveEntity(b);
  b = nullptr;
  EXPECT_EQ(static_cast<iCelEntity*>(watch), nullptr) << "a released list still held the entity";
}

}  // namespace
