// The 3D renderer drawing for real on the off-screen driver: scenes built
// in code check one property each (sky, lighting, culling, depth, fog,
// re-uploads, viewports, the 2D pass on top, the aspect ratio), and the
// game's two maps are drawn from their start positions and saved to /tmp
// for a person to look at. Without an off-screen context the tests skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/sky_renderer.h"
#include "engine/scene/render_mesh.h"
#include "tests/engine/render3d_env.h"
#include "tests/engine/scene_env.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr const char* kWorldShot = "/tmp/kelvox_world_camera.png";
constexpr const char* kMenuShot = "/tmp/kelvox_startmenu_camera.png";
constexpr const char* kWideWorldShot = "/tmp/kelvox_world_camera_1280x720.png";
constexpr const char* kWideMenuShot = "/tmp/kelvox_startmenu_camera_1280x720.png";

const csColor kZenith(0.1f, 0.2f, 0.9f);
const csColor kHorizon(0.5f, 0.6f, 1.0f);

// A mesh object whose colour and visibility the test controls, counting
// the frames it is asked to prepare.
class TestMesh : public scfImplementation<TestMesh, iMeshObject> {
 public:
  explicit TestMesh(csRenderMesh piece) { pieces.push_back(std::move(piece)); }
  csBox3 GetObjectBoundingBox() override {
    csBox3 box;
    for (const csRenderVertex& v : pieces[0].vertices) box.AddBoundingVertex(v.position);
    return box;
  }
  const std::vector<csRenderMesh>& GetRenderMeshes() override { return pieces; }
  uint32_t GetGeometryVersion() const override { return version; }
  void NextFrame(csTicks, iMovable*) override { ++frames; }

  void Recolor(const csColor4& c, bool bumpVersion) {
    for (csRenderVertex& v : pieces[0].vertices) v.color = c;
    if (bumpVersion) ++version;
  }
  std::vector<csRenderMesh> pieces;
  uint32_t version = 1;
  int frames = 0;
};

// A checker of black and white squares, to be repeated across the ground.
class CheckerImage : public scfImplementation<CheckerImage, iImage> {
 public:
  static constexpr int kSide = 16, kSquare = 8;
  CheckerImage() {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        uint8_t v = ((x / kSquare) + (y / kSquare)) % 2 ? 0 : 255;
        for (int c = 0; c < 3; ++c) pixels[(y * kSide + x) * 4 + c] = v;
        pixels[(y * kSide + x) * 4 + 3] = 255;
      }
  }
  int GetWidth() const override { return kSide; }
  int GetHeight() const override { return kSide; }
  const uint8_t* GetRGBA() const override { return pixels; }
  uint8_t pixels[kSide * kSide * 4];
};

class Render3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window.IsOpen()) GTEST_SKIP() << window.WhyNot();
    engine = window.engine;
    sector = engine->CreateSector("Test");
    csSky sky;
    sky.enabled = true;
    sky.zenith = kZenith;
    sky.horizon = kHorizon;
    sector->SetSky(sky);
    sector->SetAmbient(csColor(0.2f, 0.2f, 0.2f));
    camera = window.view->GetCamera();
    camera->SetSector(sector);
    camera->SetPosition(csVector3(0, 2, 0));
    camera->LookAt(csVector3(0, 2, -10));
  }
  csRef<iMeshWrapper> Add(iMeshObject* object, const char* name,
                          const csVector3& pos = csVector3(0, 0, 0)) {
    return csRef<iMeshWrapper>(engine->CreateMeshWrapper(object, name, sector, pos));
  }
  csRef<iMeshWrapper> AddGround(const csColor4& color) {
    return Add(MakeStatic(engine, {MakeGroundMesh(500, 0, color)}), "ground");
  }
  csRef<iMeshWrapper> AddBox(const csVector3& pos, float half, const csColor4& color,
                             bool twoSided = false) {
    csRenderMesh box = MakeBoxMesh(csVector3(-half), csVector3(half), color);
    box.material.twoSided = twoSided;
    return Add(MakeStatic(engine, {box}), "box", pos);
  }

  SceneWindow window{kW, kH};
  iEngine* engine = nullptr;
  iSector* sector = nullptr;
  iCamera* camera = nullptr;
};

bool IsSkyBlue(const Rgb3& c) { return c.b > 150 && c.b > c.r + 40 && c.b > c.g + 20; }

csFog FogOf(const csColor& color, float start, float end) {
  csFog fog;
  fog.enabled = true;
  fog.color = color;
  fog.start = start;
  fog.end = end;
  return fog;
}

TEST_F(Render3DTest, SkyAboveTheHorizonGroundBelow) {
  sector->SetSun(csVector3(0, -1, 0), csColor(0.8f, 0.8f, 0.8f));
  AddGround(csColor4(0.2f, 0.8f, 0.2f));
  Frame f = window.Draw();
  Rgb3 top = f.Mean(0, 0, kW, kH / 8), bottom = f.Mean(0, kH * 7 / 8, kW, kH);
  EXPECT_TRUE(IsSkyBlue(top)) << top.r << "," << top.g << "," << top.b;
  EXPECT_GT(bottom.g, bottom.r + 60);
  EXPECT_GT(bottom.g, bottom.b + 60);
  // The zenith is darker blue than the horizon: a gradient, not a fill.
  camera->LookAt(csVector3(0, 12, -0.5f));
  Rgb3 up = window.Draw().Mean(0, 0, kW, kH);
  EXPECT_LT(up.r, top.r);
}

TEST_F(Render3DTest, TheSkyFillsTheViewWhereverTheEyeLooks) {
  // Only the parts of the dome in view are drawn; none of the view may be
  // left without sky, at any turn or tilt. Nothing else is in the sector, and
  // the window is cleared to black.
  csSky sky = sector->GetSky();
  sky.ground = csColor(0.4f, 0.3f, 0.2f);
  sector->SetSky(sky);
  for (float pitch : {-85.0f, -40.0f, 0.0f, 35.0f, 85.0f})
    for (int yaw = 0; yaw < 360; yaw += 20) {
      const float p = pitch * 3.14159265f / 180, y = static_cast<float>(yaw) * 3.14159265f / 180;
      const csVector3 eye = camera->GetPosition();
      camera->LookAt(eye +
                     csVector3(std::cos(p) * std::sin(y), std::sin(p), -std::cos(p) * std::cos(y)));
      Frame f = window.Draw();
      int dark = 0;
      for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px) dark += f.At(px, py).Sum() < 40;
      EXPECT_EQ(dark, 0) << "pitch " << pitch << ", yaw " << yaw;
      if (pitch == -85.0f) {
        // Far below the horizon the sky is the ground's colour, whether the
        // dome or the clear under it puts it there.
        Rgb3 down = f.Mean(0, 0, kW, kH);
        EXPECT_NEAR(down.r, 102, 1) << "yaw " << yaw;
        EXPECT_NEAR(down.g, 77, 1) << "yaw " << yaw;
        EXPECT_NEAR(down.b, 51, 1) << "yaw " << yaw;
      }
    }
}

TEST_F(Render3DTest, LookingDownTheSkyLeavesItsPlainGroundToTheClear) {
  // Nothing else is in the sector: every triangle drawn is the sky's.
  auto trianglesDrawn = [this] {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    window.Draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
  };
  const csVector3 eye = camera->GetPosition();
  camera->LookAt(eye + csVector3(0, 0, -1));
  EXPECT_GT(trianglesDrawn(), 100u);
  // Straight down the view holds only the ground's colour: at most the
  // sun's quad is drawn.
  camera->LookAt(eye + csVector3(0, -1, -0.01f));
  EXPECT_LE(trianglesDrawn(), 2u);
}

TEST_F(Render3DTest, TheSunAndPointLightsBrightenWhatTheyFace) {
  AddGround(csColor4(0.8f, 0.8f, 0.8f));
  int ambientOnly = window.Draw().Mean(0, kH * 3 / 4, kW, kH).Sum();
  sector->SetSun(csVector3(0, -1, 0), csColor(0.7f, 0.7f, 0.7f));
  int sunlit = window.Draw().Mean(0, kH * 3 / 4, kW, kH).Sum();
  EXPECT_GT(sunlit, ambientOnly + 200);
  // A sun shining from below lights nothing on top.
  sector->SetSun(csVector3(0, 1, 0), csColor(0.7f, 0.7f, 0.7f));
  EXPECT_NEAR(window.Draw().Mean(0, kH * 3 / 4, kW, kH).Sum(), ambientOnly, 6);
  sector->AddPointLight("lamp", csVector3(0, 1, -3), 6, csColor(1, 0, 0));
  // Under the lamp, red; far to the side, as before.
  Frame lit = window.Draw();
  Rgb3 under = lit.Mean(kW / 2 - 20, kH - 30, kW / 2 + 20, kH);
  EXPECT_GT(under.r, under.g + 60);
  EXPECT_NEAR(lit.Mean(0, kH / 2 + 4, 20, kH / 2 + 8).Sum(), ambientOnly, 6);
}

// A flat square of 1-unit cells, as dense as a terrain's grid.
csRenderMesh MakeGridMesh(float half, const csColor4& color) {
  csRenderMesh mesh;
  mesh.material.baseColor = color;
  mesh.material.specular = 0;
  const int cells = static_cast<int>(2 * half);
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      csRenderVertex v;
      v.position = csVector3(x - half, 0, z - half);
      v.normal = csVector3(0, 1, 0);
      mesh.vertices.push_back(v);
    }
  auto at = [cells](int x, int z) { return static_cast<uint32_t>(z * (cells + 1) + x); };
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x)
      mesh.indices.insert(mesh.indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z),
                                               at(x + 1, z + 1), at(x + 1, z)});
  return mesh;
}

TEST_F(Render3DTest, LightAndFogPerVertexOnADenseGridLookAsPerPixel) {
  sector->SetSun(csVector3(0.3f, -1, 0.2f), csColor(0.6f, 0.6f, 0.6f));
  sector->AddPointLight("lamp", csVector3(0, 1, -4), 6, csColor(1, 0, 0));
  sector->SetFog(FogOf(csColor(0.2f, 0.2f, 1), 5, 50));
  auto draw = [&](bool perVertex) {
    csRenderMesh grid = MakeGridMesh(60, csColor4(0.8f, 0.8f, 0.8f));
    grid.lightPerVertex = perVertex;
    csRef<iMeshWrapper> mesh = Add(MakeStatic(engine, {grid}), "grid");
    Frame f = window.Draw();
    engine->RemoveMesh(mesh);
    return f;
  };
  Frame perPixel = draw(false), perVertex = draw(true);
  struct Region {
    const char* what;
    int x0, y0, x1, y1;
  };
  const Region regions[] = {{"under the lamp", kW / 2 - 20, kH - 30, kW / 2 + 20, kH},
                            {"sunlit, aside", 0, kH - 30, 30, kH},
                            {"half fogged", 0, kH / 2 + 10, kW, kH / 2 + 20},
                            {"fogged, far", 0, kH / 2 + 1, kW, kH / 2 + 4}};
  for (const Region& r : regions) {
    Rgb3 a = perPixel.Mean(r.x0, r.y0, r.x1, r.y1), b = perVertex.Mean(r.x0, r.y0, r.x1, r.y1);
    EXPECT_NEAR(a.r, b.r, 10) << r.what;
    EXPECT_NEAR(a.g, b.g, 10) << r.what;
    EXPECT_NEAR(a.b, b.b, 10) << r.what;
  }
  Rgb3 lamp = perVertex.Mean(kW / 2 - 20, kH - 30, kW / 2 + 20, kH);
  EXPECT_GT(lamp.r, lamp.g + 60);
}

TEST_F(Render3DTest, BackFacesAreCulledUnlessTwoSided) {
  // The camera stands inside a box: only the insides of its faces are seen.
  csRef<iMeshWrapper> box = AddBox(csVector3(0, 2, 0), 1, csColor4(1, 0, 0));
  EXPECT_TRUE(IsSkyBlue(window.Draw().Mean(0, 0, kW, kH)));
  engine->RemoveMesh(box);
  AddBox(csVector3(0, 2, 0), 1, csColor4(1, 0, 0), true);
  Rgb3 inside = window.Draw().Mean(0, 0, kW, kH);
  EXPECT_GT(inside.r, inside.b);
}

TEST_F(Render3DTest, APlacedModelSmallOnScreenIsDrawnAtItsFarLevel) {
  // A red box whose far level keeps only the lower right half of the face
  // the eye sees (its +z face, made of vertices 16 to 19).
  csRenderMesh box = MakeBoxMesh(csVector3(-1), csVector3(1), csColor4(1, 0, 0));
  box.material.unlit = true;
  box.farIndices = {16, 17, 18};
  csRef<iMeshWrapper> mesh = Add(MakeStatic(engine, {box}), "box");
  auto isRed = [](const Rgb3& c) { return c.r > 200 && c.g < 60 && c.b < 60; };
  for (float distance : {5.0f, 40.0f}) {
    const csVector3 at(0, 2, -distance);
    mesh->GetMovable()->SetPosition(at);
    mesh->GetMovable()->UpdateMove();
    Frame f = window.Draw();
    float x = 0, y = 0;
    ASSERT_TRUE(window.view->WorldToScreen(at + csVector3(0.5f, -0.5f, 1), x, y));
    EXPECT_TRUE(isRed(f.At(static_cast<int>(x), static_cast<int>(y)))) << distance;
    ASSERT_TRUE(window.view->WorldToScreen(at + csVector3(-0.5f, 0.5f, 1), x, y));
    // Near, the whole face; far, only the far level's half of it.
    EXPECT_EQ(isRed(f.At(static_cast<int>(x), static_cast<int>(y))), distance < 10) << distance;
  }
}

TEST_F(Render3DTest, NearerGeometryHidesFartherWhateverTheOrder) {
  sector->SetAmbient(csColor(1, 1, 1));
  AddBox(csVector3(0, 2, -5), 0.5f, csColor4(1, 0, 0));   // near, red
  AddBox(csVector3(0, 2, -15), 3.0f, csColor4(0, 1, 0));  // far, large, green
  Rgb3 centre = window.Draw().Mean(kW / 2 - 2, kH / 2 - 2, kW / 2 + 2, kH / 2 + 2);
  EXPECT_GT(centre.r, 200);
  EXPECT_LT(centre.g, 50);
  Rgb3 aside = window.Draw().Mean(kW / 2 + 40, kH / 2 - 2, kW / 2 + 44, kH / 2 + 2);
  EXPECT_GT(aside.g, 200);
}

TEST_F(Render3DTest, FogFadesDistantGroundToItsColour) {
  sector->SetAmbient(csColor(1, 1, 1));
  AddGround(csColor4(0, 0, 0));
  sector->SetFog(FogOf(csColor(1, 0, 0), 5, 40));
  Frame f = window.Draw();
  Rgb3 near = f.At(kW / 2, kH - 2), far = f.At(kW / 2, kH / 2 + 3);
  EXPECT_LT(near.r, 40);  // two units away: no fog yet
  EXPECT_GT(far.r, 200);  // near the horizon: all fog
  EXPECT_LT(far.g, 30);
}

TEST_F(Render3DTest, TexturesAreSampledAndRepeat) {
  sector->SetAmbient(csColor(1, 1, 1));
  csRenderMesh ground = MakeGroundMesh(20, 0, csColor4());
  for (csRenderVertex& v : ground.vertices) v.uv = csVector2(v.position.x, v.position.z);
  ground.material.texture.AttachNew(csPtr<iImage>(new CheckerImage));
  Add(MakeStatic(engine, {ground}), "checker");
  camera->SetPosition(csVector3(0, 6, 0));
  camera->LookAt(csVector3(0, 0, -0.01f));
  Frame f = window.Draw();
  // Half the picture dark, half light: the squares, not their average.
  int dark = 0, light = 0;
  for (int y = 0; y < kH; y += 3)
    for (int x = 0; x < kW; x += 3) {
      int sum = f.At(x, y).Sum();
      dark += sum < 60;
      light += sum > 700;
    }
  const int samples = (kW / 3 + 1) * (kH / 3);
  EXPECT_GT(dark, samples / 4);
  EXPECT_GT(light, samples / 4);
}

TEST_F(Render3DTest, ASkyTextureIsLaidOverTheGradient) {
  csSky sky = sector->GetSky();
  sky.texture.AttachNew(csPtr<iImage>(new CheckerImage));
  sector->SetSky(sky);
  Frame f = window.Draw();
  // Black and white squares instead of the blue gradient.
  int dark = 0, light = 0;
  for (int x = 0; x < kW; x += 2) {
    int sum = f.At(x, kH / 4).Sum();
    dark += sum < 60;
    light += sum > 700;
  }
  EXPECT_GT(dark, 5);
  EXPECT_GT(light, 5);
}

TEST_F(Render3DTest, CloudsWhitenPartOfTheSkyOverheadAndGrowWithTheirCover) {
  camera->LookAt(csVector3(0, 12, -4));  // up, with the horizon out of view
  auto whitePixels = [&](float cover) {
    csSky sky = sector->GetSky();
    sky.clouds = cover;
    sector->SetSky(sky);
    Frame f = window.Draw();
    int white = 0;
    for (int y = 0; y < kH; y += 2)
      for (int x = 0; x < kW; x += 2) {
        Rgb3 c = f.At(x, y);
        white += c.r > 200 && c.g > 200 && c.b > 200;
      }
    return white;
  };
  const int clear = whitePixels(0), some = whitePixels(0.45f), overcast = whitePixels(1);
  EXPECT_EQ(clear, 0) << "a clear sky is the gradient only";
  EXPECT_GT(some, 0);
  EXPECT_GT(overcast, some * 3 / 2) << "some " << some << ", overcast " << overcast;
}

TEST(SkyClouds, NoneBelowTheHorizonOrWithoutCoverAndMoreWithMoreCover) {
  const csVector3 down(0, -1, 0), horizon(1, 0, 0);
  for (float cover : {0.0f, 0.3f, 1.0f}) {
    EXPECT_EQ(csSkyClouds(cover, down), 0) << cover;
    EXPECT_EQ(csSkyClouds(cover, horizon), 0) << cover;
  }
  // The share of the upper sky under cloud rises with the cover.
  auto clouded = [](float cover) {
    int n = 0;
    for (int a = 0; a < 90; ++a)
      for (int e = 20; e < 90; e += 5) {
        float az = a * 0.0698f, el = e * 0.01745f;
        csVector3 d(std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az));
        float c = csSkyClouds(cover, d);
        EXPECT_GE(c, 0);
        EXPECT_LE(c, 1);
        n += c > 0.5f;
      }
    return n;
  };
  EXPECT_EQ(clouded(0), 0);
  const int little = clouded(0.2f), half = clouded(0.5f), full = clouded(1);
  EXPECT_LT(little, half);
  EXPECT_LT(half, full);
}

TEST_F(Render3DTest, SmoothingBlendsOnlyAtEdgesWithinTheColoursAround) {
  // A dark box seen from below and aside: its outline against the sky runs
  // at slants, where sharp edges show steps.
  csRef<iMeshWrapper> box = AddBox(csVector3(2, 4, -8), 1.5f, csColor4(0.05f, 0.05f, 0.05f));
  camera->LookAt(csVector3(1.2f, 3.6f, -8));
  Frame sharp = window.Draw();
  window.Settings().smoothEdges = true;
  Frame smooth = window.Draw();
  window.Settings().smoothEdges = false;

  int changed = 0, invented = 0;
  for (int y = 1; y + 1 < kH; ++y)
    for (int x = 1; x + 1 < kW; ++x) {
      if (smooth.At(x, y).Sum() == sharp.At(x, y).Sum()) continue;
      ++changed;
      // A blend of what is around it, never a colour from elsewhere.
      int lo = 1 << 20, hi = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          lo = std::min(lo, sharp.At(x + dx, y + dy).Sum());
          hi = std::max(hi, sharp.At(x + dx, y + dy).Sum());
        }
      const int v = smooth.At(x, y).Sum();
      invented += v < lo - 6 || v > hi + 6;
    }
  EXPECT_GT(changed, kW / 4) << "the box's outline is smoothed";
  EXPECT_LT(changed, kW * kH / 20) << "only edges change, not the whole picture";
  EXPECT_LT(invented, changed / 50) << invented << " of " << changed;
}

TEST_F(Render3DTest, TheSunGlowsInTheSkyWhereItIs) {
  sector->SetSun(csVector3(0, -0.2f, 1), csColor(1, 1, 0));  // shining toward +Z from −Z
  Frame f = window.Draw();
  float sx = 0, sy = 0;
  ASSERT_TRUE(window.view->WorldToScreen(csVector3(0, 2 + 0.2f * 100, -100), sx, sy));
  Rgb3 atSun = f.At(static_cast<int>(sx), static_cast<int>(sy));
  Rgb3 away = f.At(5, static_cast<int>(sy));
  EXPECT_GT(atSun.r, 240);
  EXPECT_GT(atSun.r, away.r + 100);
}

TEST_F(Render3DTest, ChangedGeometryIsUploadedAgainOnlyWithANewVersion) {
  sector->SetAmbient(csColor(1, 1, 1));
  csRef<TestMesh> mesh(csPtr<TestMesh>(new TestMesh(MakeBoxMesh(csVector3(-2), csVector3(2)))));
  mesh->Recolor(csColor4(1, 0, 0), true);
  Add(mesh, "dynamic", csVector3(0, 2, -8));
  auto centre = [&] { return window.Draw().Mean(kW / 2 - 3, kH / 2 - 3, kW / 2 + 3, kH / 2 + 3); };
  EXPECT_GT(centre().r, 200);
  mesh->Recolor(csColor4(0, 0, 1), false);
  EXPECT_GT(centre().r, 200) << "the GPU copy is reused while the version stands";
  mesh->Recolor(csColor4(0, 0, 1), true);
  Rgb3 c = centre();
  EXPECT_GT(c.b, 200);
  EXPECT_LT(c.r, 30);
}

TEST_F(Render3DTest, AWorldLooksTheSameWhenItComesBackAfterItsShadersWent) {
  // A fogged world with a lamp, shown, replaced by the sky world, made again.
  auto foggedWorld = [&] {
    iSector* lit = engine->CreateSector("Fogged");
    lit->SetAmbient(csColor(0.3f, 0.3f, 0.3f));
    lit->AddPointLight("lamp", csVector3(0, 1, -4), 6, csColor(1, 0, 0));
    lit->SetFog(FogOf(csColor(0.2f, 0.2f, 1), 5, 50));
    csRef<iMeshWrapper> ground(engine->CreateMeshWrapper(
        MakeStatic(engine, {MakeGroundMesh(500, 0, csColor4(0.8f, 0.8f, 0.8f))}), "ground", lit,
        csVector3(0, 0, 0)));
    camera->SetSector(lit);
    Frame f = window.Draw();
    camera->SetSector(sector);
    engine->RemoveSector(lit);
    return f;
  };
  Frame first = foggedWorld();
  EXPECT_TRUE(IsSkyBlue(window.Draw().Mean(0, 0, kW, kH / 4)));
  Frame again = foggedWorld();
  const Rgb3 lamp = first.Mean(kW / 2 - 20, kH - 30, kW / 2 + 20, kH);
  EXPECT_GT(lamp.r, lamp.g + 60);
  EXPECT_EQ(again.rgba, first.rgba);
}

TEST_F(Render3DTest, OnlyMeshesInViewGetTheirFrame) {
  csRef<TestMesh> ahead(csPtr<TestMesh>(new TestMesh(MakeBoxMesh(csVector3(-1), csVector3(1)))));
  csRef<TestMesh> behind(csPtr<TestMesh>(new TestMesh(MakeBoxMesh(csVector3(-1), csVector3(1)))));
  csRef<TestMesh> hidden(csPtr<TestMesh>(new TestMesh(MakeBoxMesh(csVector3(-1), csVector3(1)))));
  Add(ahead, "ahead", csVector3(0, 2, -10));
  Add(behind, "behind", csVector3(0, 2, 10));
  Add(hidden, "hidden", csVector3(2, 2, -10))->SetHidden(true);
  window.Draw();
  window.Draw();
  EXPECT_EQ(ahead->frames, 2);
  EXPECT_EQ(behind->frames, 0);
  EXPECT_EQ(hidden->frames, 0);
}

TEST_F(Render3DTest, AViewRectangleLimitsTheDrawing) {
  window.view->SetRectangle(0, 0, kW / 2, kH);
  Frame f = window.Draw();
  EXPECT_TRUE(IsSkyBlue(f.Mean(0, 0, kW / 2, kH / 4)));
  EXPECT_EQ(f.Mean(kW / 2 + 1, 0, kW, kH).Sum(), 0);
}

TEST_F(Render3DTest, TwoDDrawnAfterTheViewLandsOnTop) {
  window.g3d->BeginDraw(CSDRAW_3DGRAPHICS | CSDRAW_CLEARSCREEN | CSDRAW_CLEARZBUFFER);
  window.g2d->DrawBox(0, 0, kW, kH, window.g2d->FindRGB(255, 0, 0));  // under the 3D
  window.view->Draw();
  window.g2d->DrawBox(10, 10, 20, 20, window.g2d->FindRGB(255, 255, 0));
  window.g3d->FinishDraw();
  Frame f;
  ASSERT_TRUE(window.g2d->ReadPixels(f.rgba, f.w, f.h));
  Rgb3 box = f.At(20, 20), sky = f.At(100, 20);
  EXPECT_EQ(box.r, 255);
  EXPECT_EQ(box.g, 255);
  EXPECT_TRUE(IsSkyBlue(sky));
}

TEST(Render3DAspect, ACubeStaysSquareOnAWideCanvas) {
  SceneWindow wide(400, 200);
  if (!wide.IsOpen()) GTEST_SKIP() << wide.WhyNot();
  iSector* s = wide.engine->CreateSector("Test");
  s->SetAmbient(csColor(1, 1, 1));
  csRef<iStaticMeshObject> cube(
      MakeStatic(wide.engine, {MakeBoxMesh(csVector3(-1), csVector3(1), csColor4(1, 1, 1))}));
  csRef<iMeshWrapper> m(wide.engine->CreateMeshWrapper(cube, "cube", s, csVector3(0, 0, -10)));
  wide.view->GetCamera()->SetSector(s);
  Frame f = wide.Draw();
  int minX = f.w, maxX = -1, minY = f.h, maxY = -1;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x)
      if (f.At(x, y).Sum() > 300) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0);
  EXPECT_NEAR(maxX - minX, maxY - minY, 2);
  // The projection of a point agrees with where it was drawn.
  float sx = 0, sy = 0;
  ASSERT_TRUE(wide.view->WorldToScreen(csVector3(1, 1, -9), sx, sy));
  EXPECT_NEAR(sx, maxX, 2);
  EXPECT_NEAR(sy, minY, 2);
}

TEST(Render3DNull, TheNullDriverDrawsNothingAndPreparesNoMesh) {
  SceneWindow none(kW, kH, "null");
  iSector* s = none.engine->CreateSector("Test");
  csRef<TestMesh> mesh(csPtr<TestMesh>(new TestMesh(MakeBoxMesh(csVector3(-1), csVector3(1)))));
  csRef<iMeshWrapper> m(none.engine->CreateMeshWrapper(mesh, "box", s, csVector3(0, 0, -5)));
  none.view->GetCamera()->SetSector(s);
  Frame f = none.Draw();
  EXPECT_TRUE(f.rgba.empty());
  EXPECT_EQ(mesh->frames, 0);
}

TEST(Render3DReopen, DrawingWorksAgainAfterTheWindowIsReopened) {
  SceneWindow window(kW, kH);
  if (!window.IsOpen()) GTEST_SKIP() << window.WhyNot();
  iSector* s = window.engine->CreateSector("Test");
  s->SetAmbient(csColor(1, 1, 1));
  csRef<iStaticMeshObject> cube(
      MakeStatic(window.engine, {MakeBoxMesh(csVector3(-1), csVector3(1), csColor4(0, 1, 0))}));
  csRef<iMeshWrapper> m(window.engine->CreateMeshWrapper(cube, "cube", s, csVector3(0, 0, -5)));
  window.view->GetCamera()->SetSector(s);
  EXPECT_GT(window.Draw().At(kW / 2, kH / 2).g, 200);
  window.g3d->Close();
  ASSERT_TRUE(window.g3d->Open());
  window.g2d = window.g3d->GetDriver2D();
  EXPECT_GT(window.Draw().At(kW / 2, kH / 2).g, 200);
}

// ---- The game's maps --------------------------------------------------------

struct MapShot {
  const char* label;
  const char* map;
  int w, h;
  const char* shot;
  bool behindPlayer;  // from where the player's camera follows, not from the start itself
};

// Moves the camera back and up from the start position, looking past it,
// as the third-person camera sees a player standing there.
void FollowFromBehind(iCamera* camera) {
  const csReversibleTransform& t = camera->GetTransform();
  csVector3 start = t.GetOrigin();
  csVector3 forward = t.GetThis2Other() * csVector3(0, 0, -1);
  camera->SetPosition(start - forward * 6 + csVector3(0, 2.5f, 0));
  camera->LookAt(start + forward * 6 + csVector3(0, 1, 0));
}

class MapPicture : public ::testing::TestWithParam<MapShot> {};

TEST_P(MapPicture, SkyAboveAndLandBelowFromTheStartPosition) {
  const MapShot& c = GetParam();
  SceneWindow window(c.w, c.h);
  if (!window.IsOpen()) GTEST_SKIP() << window.WhyNot();
  ASSERT_TRUE(window.LoadMap(c.map)) << window.env.log->AllText();
  EXPECT_FALSE(window.env.log->HasError(kMapLoaderMsgId)) << window.env.log->AllText();
  if (c.behindPlayer) FollowFromBehind(window.view->GetCamera());
  Frame f = window.Draw();
  ASSERT_TRUE(window.Save(f, c.shot));
  iSector* sector = window.view->GetCamera()->GetSector();
  const csSky& sky = sector->GetSky();
  // The top rows show the sky: between its horizon and zenith colours.
  Rgb3 top = f.Mean(0, 0, f.w, f.h / 10);
  auto between = [](float value, float a, float b) {
    float lo = std::min(a, b) * 255 - 25, hi = std::max(a, b) * 255 + 25;
    return value >= lo && value <= hi;
  };
  EXPECT_TRUE(between(top.r, sky.zenith.red, sky.horizon.red) &&
              between(top.g, sky.zenith.green, sky.horizon.green) &&
              between(top.b, sky.zenith.blue, sky.horizon.blue))
      << "top " << top.r << "," << top.g << "," << top.b << " in " << c.shot;
  // The bottom rows show land, not sky: far from the horizon colour.
  Rgb3 bottom = f.Mean(0, f.h * 9 / 10, f.w, f.h);
  int off = std::abs(bottom.r - static_cast<int>(sky.horizon.red * 255)) +
            std::abs(bottom.g - static_cast<int>(sky.horizon.green * 255)) +
            std::abs(bottom.b - static_cast<int>(sky.horizon.blue * 255));
  EXPECT_GT(off, 90) << "bottom " << bottom.r << "," << bottom.g << "," << bottom.b;
}

INSTANTIATE_TEST_SUITE_P(
    Maps, MapPicture,
    ::testing::Values(MapShot{"world", "/this/level/world", kW, kH, kWorldShot, true},
                      MapShot{"menu", "/this/level/startmenu", kW, kH, kMenuShot, false},
                      MapShot{"world_wide", "/this/level/world", 1280, 720, kWideWorldShot, true},
                      MapShot{"menu_wide", "/this/level/startmenu", 1280, 720, kWideMenuShot,
                              false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WorldPicture, TheUpperLeftStaysLightForTheBlackScore) {
  SceneWindow window(1024, 768);
  if (!window.IsOpen()) GTEST_SKIP() << window.WhyNot();
  ASSERT_TRUE(window.LoadMap("/this/level/world"));
  FollowFromBehind(window.view->GetCamera());
  Frame f = window.Draw();
  // Where "KILLS n" is written in black (from (50, 50), some 150 x 30).
  Rgb3 behindText = f.Mean(40, 40, 220, 90);
  EXPECT_GT(behindText.Sum(), 3 * 150)
      << behindText.r << "," << behindText.g << "," << behindText.b;
}

}  // namespace
