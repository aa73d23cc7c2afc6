// A Cal3D sprite drawn by the real renderer on the off-screen driver: the
// character shows where it stands, and its animation reaches the screen;
// posed by the vertex shader it looks as skinned on the CPU, each instance
// in its own pose, and a model with too many bones for the shader still
// poses right; small on screen it is drawn at its coarsest level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "engine/api/cal3d.h"
#include "engine/api/clock.h"
#include "engine/api/vfs.h"
#include "engine/render/skin_cache.h"
#include "engine/scene/render_mesh.h"
#include "tests/engine/cal3d_tiny_model.h"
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

// ---- Skinning in the vertex shader ------------------------------------------

// A channel difference this small is rounding, not a different picture.
constexpr int kChannelTolerance = 16;

// Skinning by the vertex shader on or off for one scope.
class GpuSkinning {
 public:
  GpuSkinning(SceneWindow& window, bool on)
      : settings(window.Settings()), was(settings.gpuSkinning) {
    settings.gpuSkinning = on;
  }
  ~GpuSkinning() { settings.gpuSkinning = was; }

 private:
  kelvox::render::RenderSettings& settings;
  bool was;
};

int DifferingPixels(const Frame& a, const Frame& b) {
  if (a.w != b.w || a.h != b.h) return a.w * a.h;
  int n = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      Rgb3 p = a.At(x, y), q = b.At(x, y);
      int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      n += d > kChannelTolerance;
    }
  return n;
}

// Two instances of one model: the first plays `cycle`, the second stands
// in its bind pose beside it.
struct SkinnedScene {
  const char* label;
  int fillerBones;  // tiny model only: bones between its body and its arm
  bool blendedArm;  // tiny model only: three bones at the arm's end
  bool kelvox;      // the player's model instead of the tiny one
  const char* cycle;
  int frames;  // of the cycle before the pictures
  csVector3 first, second, eye, target;
};

void PrintTo(const SkinnedScene& scene, std::ostream* os) { *os << scene.label; }

class Cal3DShaderSkinningTest : public ::testing::TestWithParam<SkinnedScene> {
 protected:
  void SetUp() override {
    if (!window.IsOpen()) GTEST_SKIP() << window.WhyNot();
    clock = csRef<iVirtualClock>(csCreateVirtualClock(kStepMs));
    window.env.reg->Register(clock, "iVirtualClock");
    iSector* sector = window.engine->CreateSector("Scene");
    sector->SetSun({-0.3f, -1, -0.5f}, {1, 1, 1});
    sector->SetAmbient({0.4f, 0.4f, 0.4f});
    const SkinnedScene& p = GetParam();
    iCamera* camera = window.view->GetCamera();
    camera->SetSector(sector);
    camera->SetPosition(p.eye);
    camera->LookAt(p.target);
    std::string cfg = "/this/model/kelvox.cfg";
    if (!p.kelvox) {
      tiny = std::make_unique<TinyCal3DModel>(true, p.fillerBones, p.blendedArm);
      ASSERT_TRUE(window.vfs->Mount("/tiny", tiny->Dir().c_str()));
      cfg = "/tiny/tiny.cfg";
    }
    factory = csLoadSpriteCal3DFactory(window.env.reg, cfg.c_str());
    ASSERT_TRUE(factory.IsValid());
    for (const csVector3& pos : {p.first, p.second}) {
      csRef<iMeshObject> sprite(factory->NewInstance());
      meshes.push_back(
          csRef<iMeshWrapper>(window.engine->CreateMeshWrapper(sprite, "sprite", sector, pos)));
    }
  }

  SceneWindow window{kWidth, kHeight};
  csRef<iVirtualClock> clock;
  std::unique_ptr<TinyCal3DModel> tiny;
  csRef<iSpriteCal3DFactoryState> factory;
  std::vector<csRef<iMeshWrapper>> meshes;
};

TEST_P(Cal3DShaderSkinningTest, LooksAsSkinnedOnTheCpu) {
  const SkinnedScene& p = GetParam();
  GpuSkinning gpu(window, true);
  Frame unposed = window.Draw();
  csRef<iSpriteCal3DState> state = scfQueryInterface<iSpriteCal3DState>(meshes[0]->GetMeshObject());
  ASSERT_TRUE(state->SetAnimCycle(p.cycle, 1.0f));
  for (int i = 0; i < p.frames; ++i) {
    clock->Advance();
    window.Draw();
  }
  // Same time, same pose: drawn once each way.
  Frame shader = window.Draw();
  Frame cpu;
  {
    GpuSkinning off(window, false);
    cpu = window.Draw();
  }
  const int moved = DifferingPixels(unposed, cpu);
  const int apart = DifferingPixels(shader, cpu);
  EXPECT_GT(moved, kWidth * kHeight / 100) << "the pose shows on the screen";
  EXPECT_LE(apart, kWidth * kHeight / 200) << "the shader's pose matches the CPU's";
  EXPECT_LT(apart * 10, moved);
  if (HasFailure()) {
    window.Save(unposed, std::string("skinning-") + p.label + "-unposed.png");
    window.Save(shader, std::string("skinning-") + p.label + "-shader.png");
    window.Save(cpu, std::string("skinning-") + p.label + "-cpu.png");
  }
}

INSTANTIATE_TEST_SUITE_P(Models, Cal3DShaderSkinningTest,
                         ::testing::Values(
                             // The walk raises the tiny model's arm 1.2 rad at half its second.
                             SkinnedScene{"Tiny",
                                          0,
                                          false,
                                          false,
                                          "walk",
                                          50,
                                          {0.3f, 0, 0},
                                          {-1.6f, 0, 0},
                                          {0, 1, 2.6f},
                                          {0, 1, 0}},
                             // Its arm's end between the arm and the body: the shader blends
                             // four bones a vertex.
                             SkinnedScene{"BlendedArm",
                                          0,
                                          true,
                                          false,
                                          "walk",
                                          50,
                                          {0.3f, 0, 0},
                                          {-1.6f, 0, 0},
                                          {0, 1, 2.6f},
                                          {0, 1, 0}},
                             // Its arm is the 72nd bone, past what the shader takes: the CPU
                             // skins it, in either mode.
                             SkinnedScene{"TooManyBones",
                                          70,
                                          false,
                                          false,
                                          "walk",
                                          50,
                                          {0.3f, 0, 0},
                                          {-1.6f, 0, 0},
                                          {0, 1, 2.6f},
                                          {0, 1, 0}},
                             SkinnedScene{"Kelvox",
                                          0,
                                          false,
                                          true,
                                          "walk",
                                          30,
                                          {0.4f, 0, 0},
                                          {-0.4f, 0, 0},
                                          {0, 0.7f, 2.2f},
                                          {0, 0.6f, 0}}),
                         [](const ::testing::TestParamInfo<SkinnedScene>& info) {
                           return std::string(info.param.label);
                         });

// ---- Levels of detail -------------------------------------------------------

// A model small on screen is drawn at its coarsest level: the tiny model
// whose arm merges away there loses its arm far off, and looks like the
// plain tiny model near.
TEST(Cal3DLevelOfDetailTest, SmallOnScreenTheCoarsestLevelIsDrawn) {
  SceneWindow window(kWidth, kHeight);
  if (!window.IsOpen()) GTEST_SKIP() << window.WhyNot();
  iSector* sector = window.engine->CreateSector("Scene");
  sector->SetSun({-0.3f, -1, -0.5f}, {1, 1, 1});
  sector->SetAmbient({0.4f, 0.4f, 0.4f});
  iCamera* camera = window.view->GetCamera();
  camera->SetSector(sector);
  TinyCal3DModel plain(false), merging(false, 0, false, true);
  ASSERT_TRUE(window.vfs->Mount("/plain", plain.Dir().c_str()));
  ASSERT_TRUE(window.vfs->Mount("/merging", merging.Dir().c_str()));
  const csVector3 away(100, 0, 0);
  std::vector<csRef<iMeshWrapper>> sprites;
  for (const char* cfg : {"/plain/tiny.cfg", "/merging/tiny.cfg"}) {
    csRef<iSpriteCal3DFactoryState> factory(csLoadSpriteCal3DFactory(window.env.reg, cfg));
    ASSERT_TRUE(factory.IsValid()) << cfg;
    csRef<iMeshObject> sprite(factory->NewInstance());
    sprites.push_back(
        csRef<iMeshWrapper>(window.engine->CreateMeshWrapper(sprite, "sprite", sector, away)));
  }
  // Each model alone at the origin, the other out of sight.
  auto drawAlone = [&](size_t which) {
    sprites[which]->GetMovable()->SetPosition({0, 0, 0});
    sprites[1 - which]->GetMovable()->SetPosition(away);
    return window.Draw();
  };
  // The model's box (1.2 by 1 units) spans about 80 pixels from its centre
  // one unit away in this view, about 27 three units away.
  struct Distance {
    float eyeZ;
    bool armGone;
  };
  for (const Distance d : {Distance{1.0f, false}, Distance{3.0f, true}}) {
    camera->SetPosition({0.4f, 0.5f, d.eyeZ});
    camera->LookAt({0.4f, 0.5f, 0});
    Frame withArm = drawAlone(0);
    Frame coarse = drawAlone(1);
    const int differing = DifferingPixels(withArm, coarse);
    if (d.armGone)
      EXPECT_GT(differing, 40) << "far off, the arm is gone";
    else
      EXPECT_EQ(differing, 0) << "near, every triangle is drawn";
  }
}

// The GPU copy of a model's bind pose: one, however often asked for, and
// given back once the model is gone.
TEST(Cal3DSkinCacheTest, OneCopyPerModelGoneWithIt) {
  SceneWindow window(kWidth, kHeight);
  if (!window.IsOpen()) GTEST_SKIP() << window.WhyNot();
  csSkinCache cache;
  {
    csRef<iSpriteCal3DFactoryState> factory(
        csLoadSpriteCal3DFactory(window.env.reg, "/this/model/kelvox.cfg"));
    ASSERT_TRUE(factory.IsValid());
    csRef<iSkinnedGeometry> geometry = scfQueryInterface<iSkinnedGeometry>(factory);
    ASSERT_TRUE(geometry.IsValid());
    const csSkinCache::Model& model = cache.Get(geometry);
    EXPECT_EQ(&cache.Get(geometry), &model);
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(model.bonesPerVertex, 2) << "joints blend two bones, nowhere more";
    const std::vector<csGpuPiece>& pieces = model.pieces;
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NE(pieces[0].vao, 0u);
    EXPECT_EQ(pieces[0].indexCount, 5912 * 3);
  }
  cache.Prune();
  EXPECT_EQ(cache.Size(), 0u);
  cache.Release();
}

}  // namespace
