// The game's level map as the game needs it: the sector "Scene" with the
// start "Camera" standing on gentle ground near the middle, and the ground
// at or just under each of the enemies' four spawn points.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "engine/scene/render_mesh.h"
#include "tests/engine/render3d_env.h"

namespace {

// Where the game puts enemies (sector "Scene").
const csVector3 kSpawnPoints[] = {
    {97, -20, 97}, {-105, -20, 88}, {-105, -10, -110}, {110, 5, -110}};
// Enemies may appear this far above the ground, never below it.
constexpr float kMaxGapUnderSpawn = 0.6f;
constexpr float kStartOnGround = 0.5f;
constexpr float kGentleRise = 2.5f;  // at most this up or down within 6 units of the start
constexpr float kStartNearMiddle = 30.0f;

class LevelMap : public ::testing::Test {
 protected:
  void SetUp() override {
    region = window.engine->CreateRegion("main");
    ASSERT_TRUE(window.loader->LoadMapFile("/this/level/world", region, &entityPart))
        << window.env.log->AllText();
    sector = region->FindSector("Scene");
    ASSERT_NE(sector, nullptr);
  }

  // The highest collidable surface straight under (or over) (x, z) in the
  // sector, from the triangles the collision module would get.
  std::optional<float> GroundAt(float x, float z) {
    std::optional<float> best;
    for (size_t i = 0; i < sector->GetMeshCount(); ++i) {
      iMeshWrapper* mesh = sector->GetMesh(i);
      csRef<iStaticMeshObject> geometry(
          scfQueryInterface<iStaticMeshObject>(mesh->GetMeshObject()));
      if (!geometry || !mesh->IsCollidable()) continue;
      csBox3 box = mesh->GetWorldBoundingBox();
      if (x < box.Min().x || x > box.Max().x || z < box.Min().z || z > box.Max().z) continue;
      std::vector<csVector3> v;
      std::vector<uint32_t> idx;
      geometry->GetCollisionTriangles(v, idx);
      const csReversibleTransform& t = mesh->GetMovable()->GetTransform();
      for (size_t k = 0; k + 2 < idx.size(); k += 3) {
        csVector3 a = t.This2Other(v[idx[k]]), b = t.This2Other(v[idx[k + 1]]),
                  c = t.This2Other(v[idx[k + 2]]);
        // Barycentric coordinates of (x, z) in the triangle seen from above.
        float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(d) < 1e-9f) continue;
        float l1 = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
        float l2 = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
        float l3 = 1 - l1 - l2;
        if (l1 < -1e-5f || l2 < -1e-5f || l3 < -1e-5f) continue;
        float y = l1 * a.y + l2 * b.y + l3 * c.y;
        if (!best || y > *best) best = y;
      }
    }
    return best;
  }

  SceneWindow window{64, 64, "null"};
  iRegion* region = nullptr;
  iSector* sector = nullptr;
  csIgnoredMapElements entityPart{"entity", "behaviour"};
};

TEST_F(LevelMap, TheGroundIsJustUnderEverySpawnPoint) {
  for (const csVector3& spawn : kSpawnPoints) {
    std::optional<float> ground = GroundAt(spawn.x, spawn.z);
    ASSERT_TRUE(ground) << "no ground under " << spawn.x << "," << spawn.z;
    EXPECT_LE(*ground, spawn.y) << "spawn " << spawn.x << "," << spawn.z << " is underground";
    EXPECT_GE(*ground, spawn.y - kMaxGapUnderSpawn)
        << "spawn " << spawn.x << "," << spawn.z << " floats " << spawn.y - *ground << " up";
  }
}

TEST_F(LevelMap, TheStartStandsOnGentleGroundNearTheMiddle) {
  iCameraPosition* start = region->FindCameraPosition("Camera");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->GetSector(), sector);
  csVector3 p = start->GetPosition();
  EXPECT_LT(std::hypot(p.x, p.z), kStartNearMiddle);
  std::optional<float> ground = GroundAt(p.x, p.z);
  ASSERT_TRUE(ground);
  EXPECT_NEAR(p.y, *ground, kStartOnGround);
  for (int k = 0; k < 8; ++k) {
    float a = k * 0.785f;
    std::optional<float> around = GroundAt(p.x + 6 * std::cos(a), p.z + 6 * std::sin(a));
    ASSERT_TRUE(around);
    EXPECT_NEAR(*around, *ground, kGentleRise) << "toward " << a;
  }
}

// The 240-unit valley with its ring of cliffs 16 units deep.
TEST_F(LevelMap, TheValleyAndItsCliffsAreAbout272UnitsAcross) {
  csBox3 all;
  for (size_t i = 0; i < sector->GetMeshCount(); ++i) {
    csBox3 b = sector->GetMesh(i)->GetWorldBoundingBox();
    all.AddBoundingVertex(b.Min());
    all.AddBoundingVertex(b.Max());
  }
  EXPECT_NEAR(all.GetSize().x, 272, 10);
  EXPECT_NEAR(all.GetSize().z, 272, 10);
}

// Far off, the level's trees and rocks are drawn with fewer triangles, a
// level worked out when the map loads.
TEST_F(LevelMap, ItsTreesAndRocksHaveAFarLevel) {
  int placed = 0;
  for (size_t i = 0; i < sector->GetMeshCount(); ++i) {
    iMeshWrapper* mesh = sector->GetMesh(i);
    const std::string name = mesh->QueryObjectName();
    if (name.rfind("fir", 0) != 0 && name.rfind("tree", 0) != 0 && name.rfind("rock", 0) != 0)
      continue;
    ++placed;
    size_t triangles = 0, farTriangles = 0;
    for (const csRenderMesh& piece : mesh->GetMeshObject()->GetRenderMeshes()) {
      triangles += piece.indices.size() / 3;
      farTriangles += piece.farIndices.size() / 3;
    }
    EXPECT_GT(farTriangles, 0u) << name;
    EXPECT_LE(farTriangles * 3, triangles * 2) << name;
  }
  EXPECT_GT(placed, 50);
}

TEST(MenuMap, HasItsStartPositionAndALitScene) {
  SceneWindow window(64, 64, "null");
  iRegion* region = window.engine->CreateRegion("main");
  csIgnoredMapElements entityPart{"entity", "behaviour"};
  ASSERT_TRUE(window.loader->LoadMapFile("/this/level/startmenu", region, &entityPart));
  iCameraPosition* start = region->FindCameraPosition("Camera");
  ASSERT_NE(start, nullptr);
  iSector* s = start->GetSector();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->GetSky().enabled);
  EXPECT_NE(s->GetSun(), nullptr);
  EXPECT_GT(s->GetMeshCount(), 10u);
}

}  // namespace
