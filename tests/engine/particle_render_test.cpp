// Particles drawn for real on the off-screen driver: quads that face the eye
// from every side, alpha-blended ones back to front within their system,
// hidden behind nearer opaque geometry, gone when hidden. The game's four
// effects over the level are saved to /tmp for a person to look at. Without
// an off-screen context the tests skip.
#include <gtest/gtest.h>

#include "engine/api/particles.h"
#include "engine/render/particle_layer.h"
#include "engine/scene/render_mesh.h"
#include "tests/engine/loader_env.h"
#include "tests/engine/scene_env.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr csTicks kStepMs = 16;
constexpr const char* kEffectsShot = "/tmp/kelvox_particles_level.png";
using NearFade = kelvox::render::ParticleNearFade;

// One system "fx" of `body`, white additive discs unless told otherwise.
std::string System(const std::string& attributes, const std::string& body) {
  return "<particles><system name=\"fx\" " + attributes + ">" + body + "</system></particles>";
}

class ParticleRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window.IsOpen()) GTEST_SKIP() << window.WhyNot();
    window.vfs->Mount("/test", data.Dir().c_str());
    engine = window.engine;
    sector = engine->CreateSector("Dark");  // no sky, no fog: black behind
    camera = window.view->GetCamera();
    camera->SetSector(sector);
    camera->SetPosition({0, 2, 0});
    camera->LookAt({0, 2, -10});
  }
  void TearDown() override {
    if (window.IsOpen()) window.vfs->Unmount("/test", data.Dir().c_str());
  }

  csRef<iMeshWrapper> Place(const std::string& text, const csVector3& pos) {
    data.Write("fx", text);
    files.emplace_back(csLoadParticleFile(window.env.reg, "/test/fx"));
    iParticleSystemFactory* factory = files.back() ? files.back()->FindFactory("fx") : nullptr;
    if (!factory) return nullptr;
    csRef<iMeshObject> object(factory->NewInstance());
    return csRef<iMeshWrapper>(engine->CreateMeshWrapper(object, "fx", sector, pos));
  }
  // Steps the particles `frames` times and draws.
  Frame Run(int frames) {
    for (int i = 0; i < frames; ++i) engine->AdvanceParticles(now += kStepMs);
    return window.Draw();
  }
  Rgb3 Centre(const Frame& f) { return f.Mean(kW / 2 - 3, kH / 2 - 3, kW / 2 + 3, kH / 2 + 3); }
  // The share of the picture where the black behind shows.
  static float DarkShare(const Frame& f) {
    int dark = 0;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) dark += f.At(x, y).Sum() < kDark;
    return static_cast<float>(dark) / static_cast<float>(f.w * f.h);
  }
  static constexpr int kDark = 30;

  TempDataSet data;
  SceneWindow window{kW, kH};
  std::vector<csRef<iParticleFile>> files;
  iEngine* engine = nullptr;
  iSector* sector = nullptr;
  iCamera* camera = nullptr;
  csTicks now = 0;
};

TEST_F(ParticleRenderTest, QuadsFaceTheEyeFromEverySide) {
  csRef<iMeshWrapper> mesh = Place(System("blend=\"additive\"",
                                          "<emitter burst=\"20\"/><particle life=\"100\"/>"
                                          "<size at=\"0\" value=\"1.5\"/>"),
                                   {0, 2, -5});
  ASSERT_TRUE(mesh.IsValid());
  EXPECT_GT(Centre(Run(2)).Sum(), 600) << "seen from the front";
  const csVector3 eyes[] = {{5, 2, -5}, {0, 8, -4.9f}, {-3, -1, -8}, {0, 2, -10}};
  for (const csVector3& eye : eyes) {
    camera->SetPosition(eye);
    camera->LookAt({0, 2, -5});
    EXPECT_GT(Centre(window.Draw()).Sum(), 600) << eye.x << "," << eye.y << "," << eye.z;
  }
  mesh->SetHidden(true);
  EXPECT_LT(Centre(window.Draw()).Sum(), 30) << "hidden: not drawn";
}

TEST_F(ParticleRenderTest, NearTheEyeTheyFadeAndNoQuadFillsTheView) {
  // White soft discs over black, drawn with the near fade and without it.
  const struct {
    const char* what;
    const char* emitter;
    float size;
    float depth;              // of the emitter, ahead of the eye
    float leastDarkWithFade;  // share of the picture
    float mostDarkWithout;
  } kCases[] = {
      // A cloud round the eye, as a blast round the character is for the
      // camera behind him: gone, where it used to hide everything.
      {"a cloud round the eye", R"(shape="sphere" radius="1" burst="60")", 2, 0.3f, 0.97f, 0.1f},
      // One disc ahead, big enough to cover the view many times over: it
      // keeps to the middle of the view, the black shows above and below.
      {"a big disc just ahead", R"(burst="1")", 12, 5, 0.5f, 0.02f},
  };
  for (const auto& c : kCases) {
    csRef<iMeshWrapper> mesh =
        Place(System("blend=\"alpha\"", std::string("<emitter ") + c.emitter +
                                            "/><particle life=\"100\"/><size at=\"0\" value=\"" +
                                            std::to_string(c.size) + "\"/>"),
              {0, 2, -c.depth});
    ASSERT_TRUE(mesh.IsValid()) << c.what;
    Run(2);
    window.Settings().nearParticleFade = false;
    const Frame without = window.Draw();
    window.Settings().nearParticleFade = true;
    const Frame with = window.Draw();
    EXPECT_LE(DarkShare(without), c.mostDarkWithout) << c.what << ": drawn without the fade";
    EXPECT_GE(DarkShare(with), c.leastDarkWithFade) << c.what;
    mesh->SetHidden(true);
  }
}

TEST_F(ParticleRenderTest, FarFromTheEyeTheyLookAsWithoutTheFade) {
  csRef<iMeshWrapper> mesh = Place(System("blend=\"alpha\"",
                                          "<emitter shape=\"sphere\" radius=\"2\" burst=\"40\"/>"
                                          "<particle life=\"100\"/><size at=\"0\" value=\"3\"/>"),
                                   {0, 2, -9});
  ASSERT_TRUE(mesh.IsValid());
  Run(2);
  window.Settings().nearParticleFade = false;
  const Frame without = window.Draw();
  window.Settings().nearParticleFade = true;
  const Frame with = window.Draw();
  EXPECT_LT(DarkShare(with), 0.9f) << "drawn";
  EXPECT_GT(Centre(with).Sum(), 600);
  int differing = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb3 a = with.At(x, y), b = without.At(x, y);
      differing += std::abs(a.Sum() - b.Sum()) > 3;
    }
  EXPECT_EQ(differing, 0);
}

TEST_F(ParticleRenderTest, NearerOpaqueGeometryHidesThem) {
  csRef<iMeshWrapper> mesh = Place(System("blend=\"additive\"",
                                          "<emitter burst=\"20\"/><particle life=\"100\"/>"
                                          "<size at=\"0\" value=\"1.5\"/>"),
                                   {0, 2, -8});
  ASSERT_TRUE(mesh.IsValid());
  EXPECT_GT(Centre(Run(2)).Sum(), 600);
  csRef<iStaticMeshObject> wall =
      MakeStatic(engine, {MakeBoxMesh({-1, -1, -0.2f}, {1, 1, 0.2f}, csColor4(0, 0, 0))});
  csRef<iMeshWrapper> box(engine->CreateMeshWrapper(wall, "wall", sector, {0, 2, -4}));
  EXPECT_LT(Centre(window.Draw()).Sum(), 30);
}

TEST_F(ParticleRenderTest, AlphaBlendedParticlesAreDrawnBackToFront) {
  // An emitter drawn away from the eye leaves a line of particles along the
  // view: the oldest (blue) nearest, the newest (red) farthest. Drawn in
  // the order they were born, the far red ones would cover the blue.
  csRef<iMeshWrapper> mesh =
      Place(System("blend=\"alpha\" max=\"200\"",
                   "<emitter rate=\"60\"/><particle life=\"5\"/><size at=\"0\" value=\"0.8\"/>"
                   "<color at=\"0\" value=\"1 0 0 1\"/><color at=\"0.1\" value=\"0 0 1 1\"/>"),
            {0, 2, -3});
  ASSERT_TRUE(mesh.IsValid());
  for (int i = 0; i < 40; ++i) {
    mesh->GetMovable()->SetPosition({0, 2, -3 - 0.15f * static_cast<float>(i)});
    engine->AdvanceParticles(now += kStepMs);
  }
  Rgb3 c = Centre(window.Draw());
  EXPECT_GT(c.b, c.r + 60) << c.r << "," << c.g << "," << c.b;
  // From the far side the order turns round: now red is nearest.
  camera->SetPosition({0, 2, -20});
  camera->LookAt({0, 2, -5});
  c = Centre(window.Draw());
  EXPECT_GT(c.r, c.b + 60) << c.r << "," << c.g << "," << c.b;
}

TEST_F(ParticleRenderTest, GameEffectsOverTheLevel) {
  ASSERT_TRUE(window.LoadMap("/this/level/world"));
  const struct {
    const char* file;
    const char* factory;
    csVector3 offset;  // from the start, which faces +Z (the level's start does)
    csVector3 velocity;
  } kEffects[] = {{"fire", "partSphere", {-1.5f, 1.2f, 5}, {4, 0, 0}},
                  {"explosion", "partExplosion", {-2.5f, 0.3f, 9}, {}},
                  {"bigexplosion", "partBigExplosion", {5, 0.5f, 18}, {}},
                  {"acid", "partAcid", {-3, 1.5f, 7}, {10, 0, 0}}};
  // Seen as the player's camera sees them: from behind and above the start.
  iCamera* cam = window.view->GetCamera();
  const csVector3 start = cam->GetPosition();
  cam->SetPosition(start + csVector3(0, 2.5f, -6));
  cam->LookAt(start + csVector3(0, 1, 6));
  std::vector<csRef<iMeshWrapper>> meshes;
  for (const auto& e : kEffects) {
    files.emplace_back(
        csLoadParticleFile(window.env.reg, (std::string("/this/model/") + e.file).c_str()));
    ASSERT_TRUE(files.back().IsValid()) << e.file;
    csRef<iMeshObject> object(files.back()->FindFactory(e.factory)->NewInstance());
    meshes.emplace_back(
        engine->CreateMeshWrapper(object, e.factory, cam->GetSector(), start + e.offset));
  }
  for (int i = 0; i < 30; ++i) {
    for (size_t k = 0; k < meshes.size(); ++k) {
      iMovable* m = meshes[k]->GetMovable();
      m->SetPosition(m->GetPosition() + kEffects[k].velocity * (kStepMs / 1000.0f));
    }
    engine->AdvanceParticles(now += kStepMs);
  }
  Frame f = window.Draw();
  for (const csRef<iMeshWrapper>& m : meshes) {
    csRef<iParticleSystemState> state = scfQueryInterface<iParticleSystemState>(m->GetMeshObject());
    EXPECT_GT(state->GetParticleCount(), 0u) << state->GetFactoryName();
    float x = 0, y = 0;
    ASSERT_TRUE(window.view->WorldToScreen(m->GetMovable()->GetPosition(), x, y));
    EXPECT_TRUE(x > 0 && x < kW && y > 0 && y < kH) << state->GetFactoryName() << " in view";
  }
  window.Save(f, kEffectsShot);
}

TEST_F(ParticleRenderTest, SmokeOverMuchOfTheScreenLooksTheSameAtLowerResolution) {
  // A red and a green wall behind a thick cloud, a blue post in front of
  // it: the cloud drawn into the half- or quarter-size layer must look as
  // it does drawn at full size, and the post must still hide it.
  sector->SetAmbient(csColor(1, 1, 1));
  csRef<iStaticMeshObject> walls(
      MakeStatic(engine, {MakeBoxMesh({-20, -10, -0.5f}, {0, 10, 0.5f}, csColor4(1, 0, 0)),
                          MakeBoxMesh({0, -10, -0.5f}, {20, 10, 0.5f}, csColor4(0, 1, 0))}));
  csRef<iMeshWrapper> back(engine->CreateMeshWrapper(walls, "walls", sector, {0, 2, -12}));
  csRef<iStaticMeshObject> post(MakeStatic(
      engine, {MakeBoxMesh({-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}, csColor4(0, 0, 1))}));
  csRef<iMeshWrapper> front(engine->CreateMeshWrapper(post, "post", sector, {0, 2, -2}));
  // Over the red wall, the cloud shows as green that the wall has none of.
  constexpr int kCloudGreen = 15;
  const struct {
    const char* blend;
    int quads;
    float leastCover;  // what the layer's size is chosen by
  } kClouds[] = {{"alpha", 60, csParticleLayer::kWorthFromCover},
                 {"additive", 60, csParticleLayer::kWorthFromCover},
                 {"alpha", 300, csParticleLayer::kQuarterFromCover}};
  for (const auto& k : kClouds) {
    const std::string blend = std::string(k.blend) + " x" + std::to_string(k.quads);
    const std::string count = std::to_string(k.quads);
    csRef<iMeshWrapper> cloud =
        Place(System(std::string("blend=\"") + k.blend + "\" max=\"" + count + "\"",
                     "<emitter shape=\"sphere\" radius=\"1.5\" burst=\"" + count +
                         "\"/>"
                         "<particle life=\"100\"/><size at=\"0\" value=\"3\"/>"
                         "<color at=\"0\" value=\"0.9 0.8 0.7 0.3\"/>"),
              {0, 2, -6});
    ASSERT_TRUE(cloud.IsValid()) << blend;
    Run(2);
    csRef<iMeshObject> object(cloud->GetMeshObject());
    const csRenderMesh& quads = object->GetRenderMeshes().front();
    ASSERT_GE(csBillboardCover(quads, {0, 0, 6}, {0, 0, -1}, 1.3f, 1.7f, 0.1f, NearFade::On()),
              k.leastCover)
        << blend << ": the cloud is heavy enough for its layer";
    window.Settings().particleLayer = false;
    Frame full = window.Draw();
    window.Settings().particleLayer = true;
    Frame half = window.Draw();
    const struct {
      const char* what;
      int x0, y0, x1, y1;
    } kRegions[] = {{"over red", 40, 60, 120, 180},
                    {"over green", 200, 60, 280, 180},
                    {"post", kW / 2 - 8, kH / 2 - 8, kW / 2 + 8, kH / 2 + 8}};
    for (const auto& r : kRegions) {
      Rgb3 a = full.Mean(r.x0, r.y0, r.x1, r.y1), c = half.Mean(r.x0, r.y0, r.x1, r.y1);
      EXPECT_NEAR(a.r, c.r, 6) << blend << " " << r.what;
      EXPECT_NEAR(a.g, c.g, 6) << blend << " " << r.what;
      EXPECT_NEAR(a.b, c.b, 6) << blend << " " << r.what;
    }
    Rgb3 overRed = half.Mean(40, 60, 120, 180),
         post = half.Mean(kW / 2 - 8, kH / 2 - 8, kW / 2 + 8, kH / 2 + 8);
    EXPECT_GT(overRed.g, kCloudGreen) << blend << ": the cloud is drawn at all";
    EXPECT_GT(post.b, 200) << blend << ": the post hides the cloud behind it";
    EXPECT_LT(post.r + post.g, 20) << blend;
    cloud->SetHidden(true);
  }
}

TEST(BillboardCoverTest, SumsTheScreenShareOfEachQuad) {
  // One quad, its corner 1 right and 1 up of its centre, straight ahead of
  // an eye at the origin looking down -Z with both projection scales 2
  // (a 53 degree view): at depth d it covers (2/d) squared of the screen.
  auto Quad = [](const csVector3& centre, float half) {
    csRenderMesh m;
    for (float sx : {-1.f, 1.f})
      for (float sy : {-1.f, 1.f}) {
        csRenderVertex v;
        v.position = centre;
        v.normal = csVector3(sx * half, sy * half, 0);
        m.vertices.push_back(v);
      }
    return m;
  };
  const csVector3 eye(0, 0, 0), forward(0, 0, -1);
  const NearFade off = NearFade::Off(), on = NearFade::On();
  const struct {
    const char* what;
    csVector3 centre;
    float half;
    NearFade fade;
    float cover;
  } kCases[] = {
      {"far", {0, 0, -8}, 1, off, 0.0625f},
      {"far, with the near fade alike", {0, 0, -8}, 1, on, 0.0625f},
      {"off to the side counts alike", {5, 0, -8}, 1, off, 0.0625f},
      {"near: clipped to the screen", {0, 0, -1}, 1, off, 1},
      {"near, with the near fade: left out", {0, 0, -1}, 1, on, 0},
      {"wider than the screen one way", {0, 0, -4}, 4, off, 1},
      // Its half size bounded to 0.7 of half the view: 1.4 at depth 4.
      {"wider than the screen, with the near fade: bounded", {0, 0, -4}, 4, on, 0.49f},
      {"behind the eye", {0, 0, 5}, 1, off, 0},
      {"cut by the near plane", {0, 0, -0.05f}, 1, off, 1},
  };
  for (const auto& c : kCases)
    EXPECT_NEAR(csBillboardCover(Quad(c.centre, c.half), eye, forward, 2, 2, 0.1f, c.fade), c.cover,
                1e-4f)
        << c.what;
  csRenderMesh two = Quad({0, 0, -8}, 1);
  csRenderMesh other = Quad({0, 0, -4}, 1);
  two.vertices.insert(two.vertices.end(), other.vertices.begin(), other.vertices.end());
  EXPECT_NEAR(csBillboardCover(two, eye, forward, 2, 2, 0.1f, off), 0.0625f + 0.25f, 1e-4f);
}

}  // namespace
