// A Cal3D sprite drawn by the real renderer on the off-screen driver: the
// character shows where it stands, and its animation reaches the screen.
#include <gtest/gtest.h>

#include "engine/api/cal3d.h"
#include "engine/api/clock.h"
#include "tests/engine/render3d_env.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr csTicks kStepMs = 10;

class Cal3DRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window.IsOpen()) GTEST_SKIP() << window.WhyNot();
    // Animation and drawing share the game's clock.
    clock = csRef<iVirtualClock>(csCreateVirtualClock(kStepMs));
    window.env.reg->Register(clock, "iVirtualClock");
    sector = window.engine->CreateSector("Scene");
    sector->SetSun({-0.3f, -1, -0.5f}, {1, 1, 1});
    sector->SetAmbient({0.4f, 0.4f, 0.4f});
    iCamera* camera = window.view->GetCamera();
    camera->SetSector(sector);
    camera->SetPosition({0, 0.6f, 2.0f});
    camera->LookAt({0, 0.6f, 0});
    csRef<iSpriteCal3DFactoryState> factory(
        csLoadSpriteCal3DFactory(window.env.reg, "/this/model/kelvox.cfg"));
    ASSERT_TRUE(factory.IsValid());
    csRef<iMeshObject> sprite(factory->NewInstance());
    mesh = csRef<iMeshWrapper>(window.engine->CreateMeshWrapper(sprite, "kelvox", sector));
    state = scfQueryInterface<iSpriteCal3DState>(sprite);
  }

  // How much the middle of the picture differs from its top corners.
  static int Contrast(const Frame& f) {
    Rgb3 middle = f.Mean(kWidth / 2 - 8, kHeight / 2 - 8, kWidth / 2 + 8, kHeight / 2 + 8);
    Rgb3 corner = f.Mean(0, 0, 16, 16);
    return std::abs(middle.r - corner.r) + std::abs(middle.g - corner.g) +
           std::abs(middle.b - corner.b);
  }

  SceneWindow window{kWidth, kHeight};
  csRef<iVirtualClock> clock;
  iSector* sector = nullptr;
  csRef<iMeshWrapper> mesh;
  csRef<iSpriteCal3DState> state;
};

TEST_F(Cal3DRenderTest, TheCharacterIsDrawnWhereItStands) {
  Frame seen = window.Draw();
  EXPECT_GT(Contrast(seen), 60) << "the character fills the middle of the view";
  mesh->GetMovable()->SetPosition({30, 0, 0});
  Frame gone = window.Draw();
  EXPECT_LT(Contrast(gone), 10) << "moved away, the middle shows the background";
}

TEST_F(Cal3DRenderTest, AnimationReachesTheScreen) {
  ASSERT_TRUE(state->SetAnimCycle("walk", 1.0f));
  iMeshObject* object = mesh->GetMeshObject();
  uint32_t before = object->GetGeometryVersion();
  window.Draw();
  std::vector<csVector3> first;
  for (const csRenderVertex& v : object->GetRenderMeshes()[0].vertices) first.push_back(v.position);
  for (int i = 0; i < 20; ++i) clock->Advance();
  window.Draw();
  EXPECT_GT(object->GetGeometryVersion(), before) << "each drawn frame skins anew";
  size_t moved = 0;
  const auto& now = object->GetRenderMeshes()[0].vertices;
  for (size_t i = 0; i < now.size(); ++i) moved += (now[i].position - first[i]).Norm() > 0.01f;
  EXPECT_GT(moved, now.size() / 10) << "legs and arms swing between the two frames";
}

}  // namespace
