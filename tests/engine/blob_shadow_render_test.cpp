// Characters cast a soft round shadow on the ground below them: drawn by
// the real renderer on the off-screen driver, with a caster that has a
// character's box and no surfaces of its own, so only its shadow shows.
#include <gtest/gtest.h>

#include <string>

#include "engine/loader/terrain_builder.h"
#include "tests/engine/render3d_env.h"
#include "tests/engine/scene_env.h"

namespace {

constexpr int kW = 160, kH = 120;
const csColor4 kGrey(0.6f, 0.6f, 0.6f, 1.0f);

// Skinned as far as the renderer can tell, with an empty pose: nothing of
// it is drawn (unless it is given a body), but it stands where a character
// would.
class ShadowCaster : public scfImplementation<ShadowCaster, iSkinnedMeshObject> {
 public:
  ShadowCaster() = default;
  explicit ShadowCaster(csRenderMesh body) { surfaces.push_back(std::move(body)); }
  csBox3 GetObjectBoundingBox() override {
    return csBox3(csVector3(-0.6f, 0, -0.6f), csVector3(0.6f, 1.8f, 0.6f));
  }
  const std::vector<csRenderMesh>& GetRenderMeshes() override { return surfaces; }
  uint32_t GetGeometryVersion() const override { return 1; }
  void NextFrame(csTicks, iMovable*) override {}
  iSkinnedGeometry* GetSkinnedGeometry() override { return nullptr; }
  csBox3 GetPoseBoundingBox() override { return GetObjectBoundingBox(); }
  const float* GetBonePalette() override { return nullptr; }

 private:
  std::vector<csRenderMesh> surfaces;
};

// Flat ground reaching `half` each way from the middle, built as a level's
// terrain is (a grid in rows), which is what shadows fall on.
std::vector<csRenderMesh> MakeGrid(float half) {
  constexpr int kSamples = 41;
  csHeightField flat;
  flat.width = flat.depth = kSamples;
  flat.samples.assign(kSamples * kSamples, 0.0f);
  csTerrainShape shape;
  shape.origin = csVector3(-half, 0, -half);
  shape.sizeX = shape.sizeZ = 2 * half;
  csRenderMaterial material;
  material.baseColor = kGrey;
  material.specular = 0;
  std::vector<csRenderMesh> pieces;
  csBuildTerrain(flat, shape, material, pieces);
  return pieces;
}

struct ShadowRow {
  std::string name;
  csVector3 feet;  // where the caster stands; the ground is at 0
  bool hidden;
  bool darkensTheMiddle;
};

class BlobShadowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window.IsOpen()) GTEST_SKIP() << window.WhyNot();
    iEngine* engine = window.engine;
    sector = engine->CreateSector("Test");
    sector->SetSun(csVector3(0, -1, 0), csColor(0.8f, 0.8f, 0.8f));
    sector->SetAmbient(csColor(0.3f, 0.3f, 0.3f));
    ground = csRef<iMeshWrapper>(engine->CreateMeshWrapper(MakeStatic(engine, MakeGrid(50)),
                                                           "ground", sector, csVector3(0, 0, 0)));
    iCamera* camera = window.view->GetCamera();
    camera->SetSector(sector);
    camera->SetPosition(csVector3(0, 6, 3));
    camera->LookAt(csVector3(0, 0, 0));
  }
  // The middle of the picture: the ground right under the caster's feet.
  int Middle() {
    Frame f = window.Draw();
    return f.Mean(kW / 2 - 4, kH / 2 - 4, kW / 2 + 4, kH / 2 + 4).Sum();
  }

  SceneWindow window{kW, kH};
  iSector* sector = nullptr;
  csRef<iMeshWrapper> ground;
};

class BlobShadowRowTest : public BlobShadowTest, public ::testing::WithParamInterface<ShadowRow> {};

TEST_P(BlobShadowRowTest, DarkensTheGroundUnderAStandingCharacterOnly) {
  const ShadowRow& row = GetParam();
  int bare = Middle();
  csRef<iMeshObject> caster(csPtr<iMeshObject>(new ShadowCaster));
  csRef<iMeshWrapper> mesh(window.engine->CreateMeshWrapper(caster, "caster", sector, row.feet));
  if (row.hidden) mesh->SetHidden(true);
  int shaded = Middle();
  if (row.darkensTheMiddle) {
    EXPECT_LT(shaded, bare * 3 / 4) << "bare ground " << bare << ", under the feet " << shaded;
  } else {
    EXPECT_NEAR(shaded, bare, 6);
  }
}

TEST_F(BlobShadowTest, SixteenCharactersInAFightEachCastTheirs) {
  iCamera* camera = window.view->GetCamera();
  camera->SetPosition(csVector3(0, 14, 6));
  camera->LookAt(csVector3(0, 0, 0));
  std::vector<csVector3> feet;
  for (int i = 0; i < 16; ++i)
    feet.emplace_back(-4.5f + 3.0f * static_cast<float>(i % 4), 0,
                      -4.5f + 3.0f * static_cast<float>(i / 4));
  Frame bare = window.Draw();
  std::vector<csRef<iMeshWrapper>> casters;
  for (const csVector3& at : feet)
    casters.emplace_back(window.engine->CreateMeshWrapper(
        csRef<iMeshObject>(csPtr<iMeshObject>(new ShadowCaster)), "caster", sector, at));
  Frame shaded = window.Draw();
  for (const csVector3& at : feet) {
    float x = 0, y = 0;
    ASSERT_TRUE(window.view->WorldToScreen(at, x, y));
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    const int before = bare.Mean(px - 1, py - 1, px + 2, py + 2).Sum();
    const int after = shaded.Mean(px - 1, py - 1, px + 2, py + 2).Sum();
    EXPECT_LT(after, before * 3 / 4) << "under the feet at " << at.x << "," << at.z;
  }
  // Between them the ground keeps its light.
  float x = 0, y = 0;
  ASSERT_TRUE(window.view->WorldToScreen(csVector3(0, 0, 0), x, y));
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  EXPECT_NEAR(shaded.Mean(px - 1, py - 1, px + 2, py + 2).Sum(),
              bare.Mean(px - 1, py - 1, px + 2, py + 2).Sum(), 6);
}

// Feet on the corner of four cells of the ground grid: each cell the disc
// reaches is shaded, not only the one under the middle.
TEST_F(BlobShadowTest, TheDiscDarkensEveryCellItReaches) {
  iCamera* camera = window.view->GetCamera();
  camera->SetPosition(csVector3(0, 4, 0.01f));
  camera->LookAt(csVector3(0, 0, 0));
  const float cellCorner = 0;  // the grid's cells are 2.5 wide from -50
  Frame bare = window.Draw();
  csRef<iMeshWrapper> mesh(
      window.engine->CreateMeshWrapper(csRef<iMeshObject>(csPtr<iMeshObject>(new ShadowCaster)),
                                       "caster", sector, csVector3(cellCorner, 0, cellCorner)));
  Frame shaded = window.Draw();
  for (float dx : {-0.3f, 0.3f})
    for (float dz : {-0.3f, 0.3f}) {
      float x = 0, y = 0;
      ASSERT_TRUE(window.view->WorldToScreen(csVector3(dx, 0, dz), x, y));
      const int px = static_cast<int>(x), py = static_cast<int>(y);
      const int before = bare.Mean(px - 1, py - 1, px + 2, py + 2).Sum();
      const int after = shaded.Mean(px - 1, py - 1, px + 2, py + 2).Sum();
      EXPECT_LT(after, before * 9 / 10) << "at " << dx << "," << dz;
    }
}

// A character's own surfaces near its feet take none of its shadow.
TEST_F(BlobShadowTest, ACharacterDoesNotDarkenItself) {
  const float bodyHeight = 0.3f;  // within the shadow's reach above the feet
  csRef<iMeshWrapper> body(window.engine->CreateMeshWrapper(
      csRef<iMeshObject>(
          csPtr<iMeshObject>(new ShadowCaster(MakeGroundMesh(0.5f, bodyHeight, kGrey)))),
      "caster with a body", sector, csVector3(0, 0, 0)));
  window.Settings().blobShadows = false;
  const int unshaded = Middle();
  window.Settings().blobShadows = true;
  EXPECT_NEAR(Middle(), unshaded, 6) << "the caster's own body is shaded";
}

INSTANTIATE_TEST_SUITE_P(
    Casters, BlobShadowRowTest,
    ::testing::Values(ShadowRow{"standing", csVector3(0, 0, 0), false, true},
                      ShadowRow{"just_off_the_ground", csVector3(0, 0.5f, 0), false, true},
                      ShadowRow{"high_in_a_jump", csVector3(0, 3.5f, 0), false, false},
                      ShadowRow{"below_the_surface", csVector3(0, -1.5f, 0), false, false},
                      ShadowRow{"standing_aside", csVector3(4, 0, 0), false, false},
                      ShadowRow{"hidden", csVector3(0, 0, 0), true, false}),
    [](const ::testing::TestParamInfo<ShadowRow>& info) { return info.param.name; });

}  // namespace
