// "pcmesh": models load once per file into meshes tied to their entities,
// broken models leave no mesh, visibility and placement, the dump, and the
// mesh leaving the engine with its entity.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/api/cal3d.h"
#include "engine/cal3d_tiny_model.h"
#include "movement_env.h"

namespace {

TEST(MeshTest, LoadsTheGameModelIntoAMeshOfTheEntity) {
  MovementEnv env;
  csRef<iCelEntity> e = env.Entity("player", "pcmesh");
  csRef<iPcMesh> pcmesh = Pc<iPcMesh>(e);
  pcmesh->SetPath("/this/model");
  EXPECT_TRUE(pcmesh->SetMesh("kelvox", "kelvox.cfg"));
  iMeshWrapper* mesh = pcmesh->GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetUserData(), static_cast<void*>(static_cast<iCelEntity*>(e)))
      << "the nearby searches find the entity through its mesh";
  EXPECT_TRUE(mesh->IsInEngine());
  csRef<iSpriteCal3DState> sprite = scfQueryInterface<iSpriteCal3DState>(mesh->GetMeshObject());
  ASSERT_TRUE(sprite.IsValid());
  EXPECT_TRUE(sprite->SetAnimCycle("stand", 1.0f));

  pcmesh->MoveMesh(env.sector, {1, 2, 3});
  EXPECT_EQ(mesh->GetMovable()->GetSectors().front(), env.sector);
  EXPECT_TRUE(mesh->GetMovable()->GetPosition() == csVector3(1, 2, 3));
}

TEST(MeshTest, ModelFileIsReadOncePerFile) {
  MovementEnv env;
  auto model = std::make_unique<TinyCal3DModel>();
  ASSERT_TRUE(env.vfs->Mount("/tiny", model->Dir().c_str()));
  csRef<iCelEntity> first = env.Entity("first", "pcmesh");
  Pc<iPcMesh>(first)->SetPath("/tiny");
  ASSERT_TRUE(Pc<iPcMesh>(first)->SetMesh("tiny", "tiny.cfg"));
  model.reset();  // the files are gone
  csRef<iCelEntity> second = env.Entity("second", "pcmesh");
  Pc<iPcMesh>(second)->SetPath("/tiny");
  EXPECT_TRUE(Pc<iPcMesh>(second)->SetMesh("tiny", "tiny.cfg")) << "from the loaded factory";
  ASSERT_NE(Pc<iPcMesh>(second)->GetMesh(), nullptr);
  EXPECT_NE(Pc<iPcMesh>(second)->GetMesh(), Pc<iPcMesh>(first)->GetMesh()) << "a mesh each";
}

struct BadModel {
  const char* label;
  const char* path;
  const char* file;
  const char* reported;
};

class MeshBadModelTest : public ::testing::TestWithParam<BadModel> {};

TEST_P(MeshBadModelTest, LeavesNoMeshAndReportsOnce) {
  MovementEnv env;
  TinyCal3DModel model;
  model.WriteCfg("broken.cfg", "skeleton=tiny.xsf\nmesh=tiny.xmf\nwings=2\n");
  ASSERT_TRUE(env.vfs->Mount("/tiny", model.Dir().c_str()));
  const BadModel& p = GetParam();
  for (const char* name : {"one", "two"}) {
    csRef<iCelEntity> e = env.Entity(name, "pcmesh");
    Pc<iPcMesh>(e)->SetPath(p.path);
    EXPECT_FALSE(Pc<iPcMesh>(e)->SetMesh("model", p.file));
    EXPECT_EQ(Pc<iPcMesh>(e)->GetMesh(), nullptr);
  }
  EXPECT_EQ(env.errors->Count(p.reported), 1) << "a broken file is reported once";
}

INSTANTIATE_TEST_SUITE_P(
    Models, MeshBadModelTest,
    ::testing::Values(BadModel{"Missing", "/this/model", "ant_missing.cfg",
                               "/this/model/ant_missing.cfg"},
                      BadModel{"Broken", "/tiny", "broken.cfg", "/tiny/broken.cfg:3"},
                      BadModel{"NotAModel", "/tiny", "tiny.xsf", "/tiny/tiny.xsf"}),
    [](const ::testing::TestParamInfo<BadModel>& info) { return info.param.label; });

TEST(MeshTest, VisibilityHoldsAcrossANewMesh) {
  MovementEnv env;
  csRef<iCelEntity> e = env.Entity("thing", "pcmesh");
  csRef<iPcMesh> pcmesh = Pc<iPcMesh>(e);
  EXPECT_TRUE(pcmesh->IsVisible());
  pcmesh->Hide();
  pcmesh->CreateEmptyThing();
  ASSERT_NE(pcmesh->GetMesh(), nullptr);
  EXPECT_FALSE(pcmesh->IsVisible());
  EXPECT_TRUE(pcmesh->GetMesh()->IsHidden());
  pcmesh->Show();
  EXPECT_FALSE(pcmesh->GetMesh()->IsHidden());
  // A new mesh takes the old one's place.
  pcmesh->MoveMesh(env.sector, {4, 0, 4});
  csRef<iMeshWrapper> old = pcmesh->GetMesh();
  pcmesh->CreateEmptyThing();
  EXPECT_FALSE(old->IsInEngine());
  EXPECT_TRUE(pcmesh->GetMesh()->GetMovable()->GetPosition() == csVector3(4, 0, 4));
  EXPECT_EQ(pcmesh->GetMesh()->GetMovable()->GetSectors().front(), env.sector);
}

TEST(MeshTest, DumpDescribesTheMesh) {
  MovementEnv env;
  csRef<iCelEntity> e = env.Entity("player", "pcmesh", "pclinearmovement");
  csRef<iPcMesh> pcmesh = Pc<iPcMesh>(e);
  nlohmann::json none;
  pcmesh->DumpState(none);
  EXPECT_FALSE(none.contains("mesh")) << "no mesh, no key";

  pcmesh->SetPath("/this/model");
  ASSERT_TRUE(pcmesh->SetMesh("kelvox", "kelvox.cfg"));
  Pc<iPcLinearMovement>(e)->SetPosition({1, 2, 3}, 6.28f, env.sector);
  csRef<iSpriteCal3DState> sprite =
      scfQueryInterface<iSpriteCal3DState>(pcmesh->GetMesh()->GetMeshObject());
  sprite->SetAnimCycle("stand", 1.0f);
  nlohmann::json j;
  pcmesh->DumpState(j);
  const nlohmann::json& m = j["mesh"];
  EXPECT_EQ(m["position"], nlohmann::json({1.0f, 2.0f, 3.0f}));
  EXPECT_FLOAT_EQ(m["yrot"].get<float>(), 6.28f);
  EXPECT_EQ(m["sector"], "Scene");
  EXPECT_EQ(m["visible"], true);
  EXPECT_EQ(m["animations"], nlohmann::json({"stand"}));

  csRef<iCelEntity> marker = env.Entity("marker", "pcmesh");
  Pc<iPcMesh>(marker)->CreateEmptyThing();
  Pc<iPcMesh>(marker)->Hide();
  nlohmann::json k;
  Pc<iPcMesh>(marker)->DumpState(k);
  EXPECT_TRUE(k["mesh"]["sector"].is_null()) << "never placed";
  EXPECT_EQ(k["mesh"]["visible"], false);
  EXPECT_EQ(k["mesh"]["animations"], nlohmann::json::array());
  EXPECT_EQ(k["mesh"]["yrot"], 0.0f);
}

TEST(MeshTest, RemovedEntityTakesItsMeshAndColliderOutOfTheWorld) {
  MovementEnv env;
  env.Loaded();
  csRef<iCelEntity> e = env.Entity("enemy", "pcmesh");
  csRef<iPcMesh> pcmesh = Pc<iPcMesh>(e);
  pcmesh->CreateEmptyThing();
  pcmesh->MoveMesh(env.sector, {0, 0, 0});
  csRef<iMeshWrapper> mesh = pcmesh->GetMesh();
  {
    csRef<csPolygonMeshBox> box(
        csPtr<csPolygonMeshBox>(new csPolygonMeshBox(csBox3(-0.5f, 0, -0.5f, 0.5f, 0.5f, 0.5f))));
    csRef<csColliderWrapper> wrapper(
        csPtr<csColliderWrapper>(new csColliderWrapper(mesh->QueryObject(), env.collide, box)));
  }
  csSweepHit hit;
  EXPECT_TRUE(env.collide->CollideRay({0, 5, 0}, {0, -5, 0}, {}, hit));
  env.pl->RemoveEntity(e);
  EXPECT_FALSE(mesh->IsInEngine());
  EXPECT_EQ(mesh->GetUserData(), nullptr) << "no dangling entity behind the mesh";
  EXPECT_FALSE(env.collide->CollideRay({0, 5, 0}, {0, -5, 0}, {}, hit));
}

}  // namespace
