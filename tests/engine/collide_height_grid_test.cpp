// A heightmap terrain collides through its heights (a Bullet height field)
// exactly as through its triangles: two copies of one rough terrain in one
// place, one given its grid and one not, answer every query alike at points
// on samples, on both sides of the cells' diagonals, on chunk seams and at
// the edges of the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "collide_world.h"
#include "engine/collide/collide_system.h"
#include "engine/loader/terrain_builder.h"

namespace {

// 21 x 15 samples a unit apart on X and two on Z, off the origin, heights
// from -4.25 up: the field Bullet centres on its bounds is far from the
// world's origin on every axis.
constexpr int kWidth = 21;
constexpr int kDepth = 15;
constexpr float kOriginX = -13.5f, kOriginY = -4.25f, kOriginZ = -9;
constexpr float kSizeX = 20, kSizeZ = 28, kHeight = 3.5f;
constexpr float kStepX = kSizeX / (kWidth - 1), kStepZ = kSizeZ / (kDepth - 1);
// The player's capsule.
constexpr float kRadius = 0.25f, kCapsuleHeight = 1.2f;
constexpr float kHalf = kCapsuleHeight / 2;
// Both shapes hold the same triangles; their corners are worked out in
// different orders, a few float steps apart.
constexpr float kSame = 2e-4f;

// Rough heights: a slope, a wave and a hash of the sample, so that no cell
// is flat and the diagonal a cell is split on matters.
float Sample(int x, int z) {
  const uint32_t hash =
      (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(z) * 19349663u);
  const float noise = static_cast<float>(hash % 1000u) / 1000.0f - 0.5f;
  return 0.5f + 0.02f * static_cast<float>(x) +
         0.25f * std::sin(0.9f * static_cast<float>(x) + 0.4f * static_cast<float>(z)) +
         0.2f * noise;
}

csHeightField Field() {
  csHeightField f;
  f.width = kWidth;
  f.depth = kDepth;
  for (int z = 0; z < kDepth; ++z)
    for (int x = 0; x < kWidth; ++x) f.samples.push_back(Sample(x, z) / 1.5f);
  return f;
}

csTerrainShape Shape() {
  csTerrainShape s;
  s.origin = csVector3(kOriginX, kOriginY, kOriginZ);
  s.sizeX = kSizeX;
  s.sizeZ = kSizeZ;
  s.height = kHeight;
  s.chunkCells = 8;  // chunks of every size, seams inside the grid
  s.lodDistances = {30};
  return s;
}

// The same terrain twice: as the loader makes it (with its grid) and as
// triangles alone.
class TwoTerrains : public CollideWorld {
 public:
  TwoTerrains() {
    std::vector<csRenderMesh> pieces;
    csBuildTerrain(field, shape, csRenderMaterial(), pieces);
    csRef<iStaticMeshObject> heights(engine->CreateStaticMeshObject());
    csRef<iStaticMeshObject> triangles(engine->CreateStaticMeshObject());
    for (const csRenderMesh& piece : pieces) {
      heights->AddRenderMesh(piece);
      triangles->AddRenderMesh(piece);
    }
    heights->SetCollisionGrid(csTerrainGrid(field, shape));
    grid = Add("grid", heights);
    mesh = Add("mesh", triangles);
    system = dynamic_cast<csCollideSystem*>(static_cast<iCollideSystem*>(collide));
    if (system) system->SetTreeFrom(0);  // the triangles under a tree, as a big terrain's
    Loaded();
  }

  iMeshWrapper* Add(const char* name, iStaticMeshObject* object) {
    csRef<iMeshWrapper> wrapper(engine->CreateMeshWrapper(object, name, sector));
    region->Add(wrapper);
    return wrapper;
  }

  // Filters that see only one of the two.
  csCollisionFilter OnlyGrid() const { return {CS_COLLIDE_ALL, mesh}; }
  csCollisionFilter OnlyMesh() const { return {CS_COLLIDE_ALL, grid}; }

  csHeightField field = Field();
  csTerrainShape shape = Shape();
  iMeshWrapper* grid = nullptr;
  iMeshWrapper* mesh = nullptr;
  csCollideSystem* system = nullptr;
};

std::string Where(const char* query, bool exact) {
  return std::string(query) + (exact ? " (exact capsule)" : " (Bullet's own)");
}

// Whether a point lies on an edge the triangles of the grid share, where a
// ray may take the normal of either.
bool OnASharedEdge(const csVector3& p) {
  constexpr float kNear = 1e-3f;
  const float gx = (p.x - kOriginX) / kStepX, gz = (p.z - kOriginZ) / kStepZ;
  const float fx = gx - std::floor(gx), fz = gz - std::floor(gz);
  auto near = [](float a, float b) { return std::fabs(a - b) < kNear; };
  return near(fx, 0) || near(fx, 1) || near(fz, 0) || near(fz, 1) || near(fx + fz, 1);
}

void ExpectSameHit(bool gridHit, const csSweepHit& a, bool meshHit, const csSweepHit& b,
                   float length, const std::string& where) {
  ASSERT_EQ(gridHit, meshHit) << where;
  if (!gridHit) return;
  EXPECT_NEAR(a.fraction * length, b.fraction * length, kSame) << where;
  EXPECT_NEAR((a.point - b.point).Norm(), 0.0f, 2e-3f) << where;
  if (!OnASharedEdge(a.point)) {
    EXPECT_GT(csDot(a.normal, b.normal), 0.9999f) << where;
  }
}

struct GridPoint {
  const char* label;
  // In cells from sample (0, 0): whole numbers are samples.
  float cellX, cellZ;
  bool onTerrain;
};

class HeightGridTest : public ::testing::TestWithParam<GridPoint> {
 protected:
  csVector3 Ground(const TwoTerrains& world) const {
    const GridPoint& p = GetParam();
    const float x = kOriginX + p.cellX * kStepX, z = kOriginZ + p.cellZ * kStepZ;
    return {x, csTerrainHeightAt(world.field, world.shape, x, z), z};
  }
};

TEST_P(HeightGridTest, AnswersAsTheTrianglesDo) {
  TwoTerrains world;
  ASSERT_NE(world.system, nullptr);
  const btCollisionShape* gridShape = world.system->GetStaticShape(world.grid);
  const btCollisionShape* meshShape = world.system->GetStaticShape(world.mesh);
  ASSERT_TRUE(gridShape && meshShape);
  ASSERT_EQ(gridShape->getShapeType(), TERRAIN_SHAPE_PROXYTYPE);
  ASSERT_EQ(meshShape->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);

  const csVector3 ground = Ground(world);
  // A ray straight down finds the drawn surface.
  {
    const csVector3 from = ground + csVector3(0, 10, 0), to = ground - csVector3(0, 10, 0);
    csSweepHit a, b;
    bool hitA = world.collide->CollideRay(from, to, world.OnlyGrid(), a);
    bool hitB = world.collide->CollideRay(from, to, world.OnlyMesh(), b);
    ASSERT_EQ(hitA, GetParam().onTerrain);
    ExpectSameHit(hitA, a, hitB, b, 20, "ray down");
    if (hitA) {
      EXPECT_NEAR(a.point.y, ground.y, kSame);
    }
  }
  // A slanted ray, as the camera casts.
  {
    const csVector3 from = ground + csVector3(3, 4, -2.5f), to = ground - csVector3(3, 4, -2.5f);
    csSweepHit a, b;
    bool hitA = world.collide->CollideRay(from, to, world.OnlyGrid(), a);
    bool hitB = world.collide->CollideRay(from, to, world.OnlyMesh(), b);
    ExpectSameHit(hitA, a, hitB, b, (to - from).Norm(), "slanted ray");
  }
  csRef<iCollider> capsule(world.collide->CreateCapsuleCollider(kRadius, kCapsuleHeight));
  for (bool exact : {true, false}) {
    world.system->SetExactCapsules(exact);
    // Falling onto the ground, and walking into the slope from the side.
    const csVector3 above = ground + csVector3(0, kHalf + 2, 0);
    const csVector3 motions[] = {{0, -4, 0}, {1.5f, -0.4f, 0.8f}, {-0.9f, 0.1f, -1.7f}};
    for (const csVector3& motion : motions) {
      const csVector3 from = motion.y < -1 ? above : ground + csVector3(0, kHalf + 0.3f, 0);
      csSweepHit a, b;
      bool hitA = world.collide->Sweep(capsule, from, from + motion, world.OnlyGrid(), a);
      bool hitB = world.collide->Sweep(capsule, from, from + motion, world.OnlyMesh(), b);
      ExpectSameHit(hitA, a, hitB, b, motion.Norm(), Where("sweep", exact));
      if (motion.y < -1) {
        ASSERT_EQ(hitA, GetParam().onTerrain) << Where("fall", exact);
      }
    }
    // Sunk into the ground: pushed out alike.
    for (float sink : {0.05f, 0.2f}) {
      const csVector3 centre = ground + csVector3(0, kHalf - sink, 0);
      csPenetration a, b;
      bool inA = world.collide->Penetration(capsule, centre, world.OnlyGrid(), a);
      bool inB = world.collide->Penetration(capsule, centre, world.OnlyMesh(), b);
      ASSERT_EQ(inA, inB) << Where("overlap", exact);
      ASSERT_EQ(inA, GetParam().onTerrain) << Where("overlap", exact);
      EXPECT_EQ(a.contacts, b.contacts) << Where("overlap", exact);
      EXPECT_NEAR(a.depth, b.depth, kSame) << Where("overlap", exact);
      EXPECT_NEAR((a.push - b.push).Norm(), 0.0f, kSame * static_cast<float>(a.contacts + 1))
          << Where("overlap", exact);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Points, HeightGridTest,
                         ::testing::Values(GridPoint{"sample", 5, 3, true},
                                           GridPoint{"below_the_diagonal", 7.25f, 4.2f, true},
                                           GridPoint{"above_the_diagonal", 7.8f, 4.7f, true},
                                           GridPoint{"on_the_diagonal", 7.5f, 4.5f, true},
                                           GridPoint{"just_before_the_diagonal", 11.47f, 6.5f,
                                                     true},
                                           GridPoint{"just_past_the_diagonal", 11.53f, 6.5f, true},
                                           GridPoint{"chunk_seam", 8, 9.4f, true},
                                           GridPoint{"first_row", 3.3f, 0.02f, true},
                                           GridPoint{"last_column", 19.98f, 10.6f, true},
                                           GridPoint{"far_corner", 19.9f, 13.95f, true},
                                           GridPoint{"beyond_the_edge", 21.5f, 5.5f, false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
