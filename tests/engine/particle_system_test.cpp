// Particle meshes in the engine, run frame by frame with the null driver:
// bursts and caps, hiding and showing, determinism, world-space trails, the
// geometry handed to the renderer, and the engine's own per-frame step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/scene/render_mesh.h"
#include "tests/engine/particle_env.h"

namespace {

// Emits `burst` at once, lives long, never moves.
const std::string kBurst = OneSystem("max=\"40\"",
                                     "    <emitter shape=\"sphere\" radius=\"0.5\" burst=\"25\"/>\n"
                                     "    <particle life=\"5\" speed=\"0.5 1\"/>\n");
// A stream that fills far faster than its cap lets it.
const std::string kFlood = OneSystem(
    "max=\"50\"", "    <emitter rate=\"10000\"/>\n    <particle life=\"10\" speed=\"1\"/>\n");
// Motionless particles that live a second: they mark where the emitter was.
const std::string kMarker =
    OneSystem("max=\"200\"", "    <emitter rate=\"100\"/>\n    <particle life=\"1\"/>\n");

class ParticleSystemTest : public ::testing::Test {
 protected:
  // The system "fx" of `text`, as /test/fx.
  iParticleSystemFactory* Factory(const std::string& text) {
    // Writes over the previous "fx" and replaces the loaded file, so a test calls this once and
    // makes all its meshes from the one factory. The pointer returned is borrowed from `file`,
    // which is a member so that it stays loaded until the test ends.
    env.Write("fx", text);
    file = env.Load("/test/fx");
    return file ? file->FindFactory("fx") : nullptr;
  }

  // Declared before `file` so that it is destroyed after it: the loaded file is released while its
  // environment still exists.
  ParticleEnv env;
  csRef<iParticleFile> file;
};

TEST_F(ParticleSystemTest, BurstFiresOnceAtTheFirstStep) {
  iParticleSystemFactory* factory = Factory(kBurst);
  ASSERT_NE(factory, nullptr);
  csRef<iMeshWrapper> mesh = env.Place(factory);
  csRef<iParticleSystemState> state = Particles(mesh);
  EXPECT_EQ(state->GetParticleCount(), 0u) << "nothing before the first step";
  env.Frame();
  EXPECT_EQ(state->GetParticleCount(), 25u);
  env.Frames(60);
  EXPECT_EQ(state->GetParticleCount(), 25u) << "a burst fires once";
  // The integer division may round down and fall short of five seconds by less than a step; the
  // frames already run since the burst more than make up for it.
  env.Frames(5000 / ParticleEnv::kStepMs);
  EXPECT_EQ(state->GetParticleCount(), 0u) << "all dead after their five seconds";
}

TEST_F(ParticleSystemTest, CapIsNeverPassed) {
  iParticleSystemFactory* factory = Factory(kFlood);
  ASSERT_NE(factory, nullptr);
  csRef<iMeshWrapper> mesh = env.Place(factory);
  csRef<iParticleSystemState> state = Particles(mesh);
  size_t most = 0;
  for (int i = 0; i < 30; ++i) {
    env.Frame();
    // The peak is taken after every frame, so a brief overshoot would show. At 10000 a second the
    // 50 places fill in 5 ms of emission, which is why the peak must equal the cap and not merely
    // stay under it.
    most = std::max(most, state->GetParticleCount());
  }
  EXPECT_EQ(most, 50u);
  EXPECT_EQ(state->GetMaxParticles(), 50u);
}

TEST_F(ParticleSystemTest, NullDriverStepsEveryVisibleMeshStandingInASector) {
  iParticleSystemFactory* factory = Factory(kMarker);
  ASSERT_NE(factory, nullptr);
  csRef<iMeshWrapper> placed = env.Place(factory);
  csRef<iMeshObject> object(factory->NewInstance());
  // Created without a sector, unlike the meshes that env.Place makes. It is otherwise a normal
  // visible mesh, so the missing sector alone has to keep it from being stepped.
  csRef<iMeshWrapper> nowhere(env.engine->CreateMeshWrapper(object, "nowhere"));
  csRef<iMeshWrapper> hidden = env.Place(factory);
  // Hidden before the first frame, so a count of 0 later means it never emitted.
  hidden->SetHidden(true);
  env.Frames(20);
  EXPECT_GT(Particles(placed)->GetParticleCount(), 0u) << "stepped without being drawn";
  EXPECT_EQ(Particles(nowhere)->GetParticleCount(), 0u) << "in no sector: out of the world";
  EXPECT_EQ(Particles(hidden)->GetParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, HiddenMeshStopsAndStartsCleanWhenShownAgain) {
  iParticleSystemFactory* factory = Factory(kBurst);
  ASSERT_NE(factory, nullptr);
  csRef<iMeshWrapper> mesh = env.Place(factory, {1, 2, 3});
  csRef<iParticleSystemState> state = Particles(mesh);
  env.Frame();
  // Taken right after the first step, to be compared with the first step after showing. The mesh
  // must not move in between, since positions are in world space.
  const std::vector<csVector3> first = Positions(state);
  ASSERT_EQ(first.size(), 25u);
  env.Frames(10);

  mesh->SetHidden(true);
  EXPECT_EQ(state->GetParticleCount(), 0u) << "hiding drops the particles";
  env.Frames(10);
  EXPECT_EQ(state->GetParticleCount(), 0u) << "hidden: no steps";

  mesh->SetHidden(false);
  EXPECT_EQ(state->GetParticleCount(), 0u);
  env.Frame();
  // Exact equality, not nearness: showing the mesh has to restart its random sequence from the
  // same point as well as fire the burst again.
  EXPECT_EQ(Positions(state), first) << "the burst again, as from a new mesh";
}

TEST_F(ParticleSystemTest, SameFramesGiveTheSameParticles) {
  // Two engines with the same file, run through the same frames and moves.
  ParticleEnv other;
  other.Write("fx", kBurst);
  csRef<iParticleFile> otherFile = other.Load("/test/fx");
  ASSERT_TRUE(otherFile.IsValid());
  iParticleSystemFactory* factory = Factory(kBurst);
  ASSERT_NE(factory, nullptr);
  csRef<iMeshWrapper> a = env.Place(factory);
  csRef<iMeshWrapper> b = other.Place(otherFile->FindFactory("fx"));
  for (int i = 0; i < 40; ++i) {
    // Both meshes get the same position before each step. The positions are compared exactly
    // afterwards, so the sequence may not depend on anything that differs between two engines,
    // such as an address or the wall clock.
    const csVector3 at(0.1f * static_cast<float>(i), 0, 0);
    a->GetMovable()->SetPosition(at);
    b->GetMovable()->SetPosition(at);
    env.Frame();
    other.Frame();
  }
  std::vector<csVector3> pa = Positions(Particles(a)), pb = Positions(Particles(b));
  EXPECT_FALSE(pa.empty());
  EXPECT_EQ(pa, pb);

  // Same factory, same place and same frame, so only their random sequences can set these two
  // apart. Together with the check above: the sequence varies from mesh to mesh, yet repeats from
  // run to run.
  csRef<iMeshWrapper> c = env.Place(factory), d = env.Place(factory);
  env.Frame();
  EXPECT_NE(Positions(Particles(c)), Positions(Particles(d)))
      << "each mesh of a factory has its own sequence";
}

TEST_F(ParticleSystemTest, MovingEmitterLeavesAWorldSpaceTrail) {
  iParticleSystemFactory* factory = Factory(kMarker);
  ASSERT_NE(factory, nullptr);
  csRef<iMeshWrapper> mesh = env.Place(factory);
  csRef<iParticleSystemState> state = Particles(mesh);
  constexpr float kSpeed = 4.0f;  // units a second, along +X
  constexpr int kFrames = 40;
  float x = 0;
  for (int i = 0; i < kFrames; ++i) {
    // The emitter moves before each step, so the first particles appear one step's travel from the
    // origin and not at 0. The lower end of the trail is checked against that same distance.
    x += kSpeed * ParticleEnv::kStepMs / 1000.0f;
    mesh->GetMovable()->SetPosition({x, 0, 0});
    env.Frame();
  }
  std::vector<csVector3> trail = Positions(state);
  ASSERT_GT(trail.size(), 30u);
  // Each bound starts at the opposite end, at the emitter and below the origin, so that the first
  // particle replaces it.
  float lo = x, hi = -1;
  for (const csVector3& p : trail) {
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
    EXPECT_EQ(p.y, 0);
  }
  // At 100 particles a second and 4 units a second, neighbours lie 4 / 100 = 0.04 units apart.
  // Both this 0.05 and the 0.06 below leave a little room over that.
  EXPECT_NEAR(hi, x, 0.05f) << "the newest particle is at most a particle's spacing behind";
  // A second of particles (less the first frame) spread along the way.
  EXPECT_NEAR(lo, kSpeed * ParticleEnv::kStepMs / 1000.0f, 0.1f);
  for (const csVector3& p : trail) {
    // The address comparison keeps a particle from counting as its own neighbour; it works because
    // both references point into the same vector. Emitting a whole frame's particles at one spot
    // would leave gaps between the clusters, but these may pass here if each cluster holds
    // several.
    bool near = std::any_of(trail.begin(), trail.end(), [&p](const csVector3& q) {
      return &q != &p && std::abs(q.x - p.x) < 0.06f;
    });
    EXPECT_TRUE(near) << "an even trail, no gaps at frame edges: " << p.x;
  }
  // The mesh stands at the front end of the trail, yet its box has to reach back to the oldest
  // particle.
  EXPECT_TRUE(mesh->GetWorldBoundingBox().In({lo, 0, 0}));
  EXPECT_TRUE(mesh->GetWorldBoundingBox().In({hi, 0, 0}));

  // The emitter jumps away: the particles already out stay where they are.
  mesh->GetMovable()->SetPosition({100, 0, 0});
  env.Frame();
  size_t left = 0;
  // Counts the particles at or behind the place the emitter jumped from. Had they followed the
  // mesh, they would all have shifted by 100 - x and hardly any would be left here.
  for (size_t i = 0; i < state->GetParticleCount(); ++i)
    left += state->GetParticlePosition(i).x <= x;
  EXPECT_GE(left, trail.size()) << "world space: the trail does not follow";
}

TEST_F(ParticleSystemTest, RenderPieceHoldsAFacingQuadPerParticle) {
  iParticleSystemFactory* factory = Factory(kBurst);
  ASSERT_NE(factory, nullptr);
  csRef<iMeshWrapper> mesh = env.Place(factory, {5, 0, -2});
  // Turned by one radian as well as moved, so that vertices left in world space, or converted by
  // the position alone, would fail the comparison below.
  mesh->GetMovable()->GetTransform().SetThis2Other(csYRotMatrix3(1.0f));
  env.Frame();
  csRef<iParticleSystemState> state = Particles(mesh);
  iMeshObject* object = mesh->GetMeshObject();
  const std::vector<csRenderMesh>& pieces = object->GetRenderMeshes();
  ASSERT_EQ(pieces.size(), 1u) << "one draw call a system";
  const csRenderMesh& piece = pieces[0];
  EXPECT_TRUE(piece.billboards);
  EXPECT_TRUE(piece.material.unlit);
  // Four corners and two triangles a particle: the burst of 25 gives 100 vertices and 150 indices.
  // Asserted because the loop below indexes both arrays by particle.
  ASSERT_EQ(piece.vertices.size(), 4 * state->GetParticleCount());
  ASSERT_EQ(piece.indices.size(), 6 * state->GetParticleCount());
  const csReversibleTransform& t = mesh->GetMovable()->GetTransform();
  for (size_t i = 0; i < state->GetParticleCount(); ++i) {
    // Each corner holds the particle's centre in the mesh's own frame.
    csVector3 world = t.This2Other(piece.vertices[4 * i].position);
    EXPECT_LT((world - state->GetParticlePosition(i)).Norm(), 1e-4f);
    // Integer division maps an index to its quad: particle 3 owns indices 18 to 23, and each must
    // point at vertices 12 to 15.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(piece.indices[6 * i + k] / 4, i);
  }
  const uint32_t version = object->GetGeometryVersion();
  object->NextFrame(env.clock->GetCurrentTicks(), mesh->GetMovable());
  EXPECT_EQ(object->GetGeometryVersion(), version) << "the same frame again changes nothing";
  mesh->GetMovable()->SetPosition({6, 0, -2});
  // The clock has not advanced, so no particle moves in the world. Their coordinates in the mesh's
  // frame change all the same, and the version has to tell that the geometry is new.
  object->NextFrame(env.clock->GetCurrentTicks(), mesh->GetMovable());
  EXPECT_NE(object->GetGeometryVersion(), version) << "a move re-expresses the particles";
}

TEST_F(ParticleSystemTest, RemovedMeshIsNoLongerStepped) {
  iParticleSystemFactory* factory = Factory(kMarker);
  ASSERT_NE(factory, nullptr);
  csRef<iMeshWrapper> mesh = env.Place(factory);
  env.Frames(10);
  // `mesh` and `state` hold references of their own, so the particles can still be read after the
  // engine has dropped the mesh.
  csRef<iParticleSystemState> state = Particles(mesh);
  const size_t count = state->GetParticleCount();
  ASSERT_GT(count, 0u);
  env.engine->RemoveMesh(mesh);
  env.Frames(10);
  EXPECT_EQ(state->GetParticleCount(), count);
}

TEST_F(ParticleSystemTest, LeavesTheGamesRandomSequenceAlone) {
  iParticleSystemFactory* factory = Factory(kFlood);
  ASSERT_NE(factory, nullptr);
  std::srand(1234);
  // The two calls run in the order written, as each declarator is evaluated in full before the
  // next. Seeding again and using up the first number leaves `second` as the next one due.
  const int first = std::rand(), second = std::rand();
  std::srand(1234);
  EXPECT_EQ(std::rand(), first);
  csRef<iMeshWrapper> mesh = env.Place(factory);
  csRef<iMeshWrapper> again = env.Place(factory);
  env.Frames(20);
  // Showing a mesh restarts its sequence, so this path is covered too, besides creation and
  // stepping.
  again->SetHidden(true);
  again->SetHidden(false);
  env.Frames(5);
  // Proves that particles were really emitted; otherwise an untouched random sequence would say
  // nothing.
  EXPECT_GT(Particles(mesh)->GetParticleCount(), 0u);
  EXPECT_EQ(std::rand(), second);
}

}  // namespace
