// "pcmesh" with particle files: a factory chosen by name, none for a name
// the file lacks, the file read once; the mesh tied to its entity, stepped
// by the frames, restarted when shown again, moved, and in the dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/api/particles.h"
#include "movement_env.h"
#include "tests/engine/loader_env.h"

namespace {

csRef<iParticleSystemState> State(iPcMesh* pcmesh) {
  return csRef<iParticleSystemState>(
      scfQueryInterface<iParticleSystemState>(pcmesh->GetMesh()->GetMeshObject()));
}

TEST(MeshParticlesTest, GameEffectsLoadByFactoryName) {
  MovementEnv env;
  const struct {
    const char* factory;
    const char* file;
  } kEffects[] = {{"partSphere", "fire"},
                  {"partExplosion", "explosion"},
                  {"partBigExplosion", "bigexplosion"},
                  {"partAcid", "acid"}};
  for (const auto& fx : kEffects) {
    csRef<iCelEntity> e = env.Entity(fx.file, "pcmesh");
    csRef<iPcMesh> pcmesh = Pc<iPcMesh>(e);
    pcmesh->SetPath("/this/model");
    EXPECT_TRUE(pcmesh->SetMesh(fx.factory, fx.file)) << fx.file;
    ASSERT_NE(pcmesh->GetMesh(), nullptr) << fx.file;
    ASSERT_TRUE(State(pcmesh).IsValid()) << fx.file;
    EXPECT_STREQ(State(pcmesh)->GetFactoryName(), fx.factory);
    EXPECT_EQ(pcmesh->GetMesh()->GetUserData(), static_cast<void*>(static_cast<iCelEntity*>(e)));
  }
  EXPECT_TRUE(env.errors->texts.empty());
}

TEST(MeshParticlesTest, UnknownFactoryGivesNoMeshAndIsReportedOnce) {
  MovementEnv env;
  for (const char* name : {"one", "two"}) {
    csRef<iCelEntity> e = env.Entity(name, "pcmesh");
    csRef<iPcMesh> pcmesh = Pc<iPcMesh>(e);
    pcmesh->SetPath("/this/model");
    pcmesh->CreateEmptyThing();
    EXPECT_FALSE(pcmesh->SetMesh("partNothing", "fire"));
    EXPECT_EQ(pcmesh->GetMesh(), nullptr) << "the game then says 'Error loading model!'";
  }
  EXPECT_EQ(env.errors->Count("/this/model/fire: no particle system 'partNothing'"), 1);
  // The file itself is fine: its own factory still comes out of it.
  csRef<iCelEntity> e = env.Entity("three", "pcmesh");
  Pc<iPcMesh>(e)->SetPath("/this/model");
  EXPECT_TRUE(Pc<iPcMesh>(e)->SetMesh("partSphere", "fire"));
}

TEST(MeshParticlesTest, ParticleFileIsReadOncePerFile) {
  MovementEnv env;
  auto data = std::make_unique<TempDataSet>();
  data->Write("fx/spark",
              "<particles><system name=\"spark\"><emitter burst=\"4\"/></system>"
              "<system name=\"puff\"><emitter rate=\"4\"/></system></particles>");
  data->Write("fx/broken", "<particles><system name=\"a\">");
  ASSERT_TRUE(env.vfs->Mount("/fx", (data->Dir() + "/fx").c_str()));
  csRef<iCelEntity> first = env.Entity("first", "pcmesh");
  Pc<iPcMesh>(first)->SetPath("/fx");
  ASSERT_TRUE(Pc<iPcMesh>(first)->SetMesh("spark", "spark"));
  for (const char* name : {"x", "y"}) {
    csRef<iCelEntity> e = env.Entity(name, "pcmesh");
    Pc<iPcMesh>(e)->SetPath("/fx");
    EXPECT_FALSE(Pc<iPcMesh>(e)->SetMesh("a", "broken"));
  }
  EXPECT_EQ(env.errors->Count("/fx/broken:1: malformed XML"), 1) << "reported once";
  env.vfs->Unmount("/fx", (data->Dir() + "/fx").c_str());
  data.reset();  // the files are gone
  csRef<iCelEntity> second = env.Entity("second", "pcmesh");
  Pc<iPcMesh>(second)->SetPath("/fx");
  EXPECT_TRUE(Pc<iPcMesh>(second)->SetMesh("puff", "spark")) << "from the loaded file";
  EXPECT_STREQ(State(Pc<iPcMesh>(second))->GetFactoryName(), "puff");
  EXPECT_NE(Pc<iPcMesh>(second)->GetMesh(), Pc<iPcMesh>(first)->GetMesh()) << "a mesh each";
}

TEST(MeshParticlesTest, ParticleMeshRunsMovesRestartsAndDumps) {
  MovementEnv env;
  csRef<iCelEntity> e = env.Entity("boom", "pcmesh");
  csRef<iPcMesh> pcmesh = Pc<iPcMesh>(e);
  pcmesh->SetPath("/this/model");
  ASSERT_TRUE(pcmesh->SetMesh("partExplosion", "explosion"));
  pcmesh->MoveMesh(env.sector, {3, 1, -2});
  EXPECT_TRUE(pcmesh->GetMesh()->GetMovable()->GetPosition() == csVector3(3, 1, -2));
  env.Frames(3);
  csRef<iParticleSystemState> state = State(pcmesh);
  const size_t burst = state->GetParticleCount();
  EXPECT_GT(burst, 0u) << "stepped by the frames, nothing drawn";
  for (size_t i = 0; i < burst; ++i)
    EXPECT_LT((state->GetParticlePosition(i) - csVector3(3, 1, -2)).Norm(), 1.5f);

  nlohmann::json j;
  pcmesh->DumpState(j);
  EXPECT_EQ(j["mesh"]["particles"]["factory"], "partExplosion");
  EXPECT_EQ(j["mesh"]["particles"]["count"], state->GetParticleCount());
  EXPECT_EQ(j["mesh"]["sector"], "Scene");

  env.Run(5.0f);
  EXPECT_EQ(state->GetParticleCount(), 0u) << "the explosion is over";
  pcmesh->Hide();
  pcmesh->Show();
  env.Frame();
  EXPECT_GT(state->GetParticleCount(), 0u) << "shown again, it goes off again";
  nlohmann::json k;
  pcmesh->DumpState(k);
  EXPECT_EQ(k["mesh"]["particles"]["count"], state->GetParticleCount());
}

}  // namespace
