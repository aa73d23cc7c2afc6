// Height-map terrain as the loader builds it: the grid, its heights and
// facing, and the coarser stand-ins for distant chunks (one drawn at any
// distance, skirts that reach below the finer edge, no collisions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/api/image.h"
#include "engine/loader/terrain_builder.h"
#include "engine/scene/render_mesh.h"
#include "tests/engine/scene_env.h"

namespace {

constexpr float kEps = 1e-4f;

// A field of `n` x `n` samples with heights from `h(x, z)` (0..1).
template <class H>
csHeightField Field(int n, H h) {
  csHeightField f;
  f.width = f.depth = n;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) f.samples.push_back(h(x, z));
  return f;
}

csTerrainShape Shape(float size, float height, int chunkCells) {
  csTerrainShape s;
  s.origin = csVector3(-size / 2, -1, -size / 2);
  s.sizeX = s.sizeZ = size;
  s.height = height;
  s.chunkCells = chunkCells;
  return s;
}

csVector3 FaceNormal(const csRenderMesh& m, size_t tri) {
  const csVector3& a = m.vertices[m.indices[tri * 3]].position;
  const csVector3& b = m.vertices[m.indices[tri * 3 + 1]].position;
  const csVector3& c = m.vertices[m.indices[tri * 3 + 2]].position;
  return csCross(b - a, c - a);
}

TEST(TerrainBuilder, ChunksCoverTheGridWithUpwardTriangles) {
  csHeightField f = Field(9, [](int x, int z) { return (x + z) / 16.0f; });
  std::vector<csRenderMesh> pieces;
  csBuildTerrain(f, Shape(16, 4, 4), csRenderMaterial(), pieces);
  ASSERT_EQ(pieces.size(), 4u);  // 8 x 8 cells in chunks of 4 x 4
  size_t triangles = 0;
  for (const csRenderMesh& p : pieces) {
    EXPECT_EQ(p.vertices.size(), 25u);
    triangles += p.indices.size() / 3;
    for (size_t t = 0; t < p.indices.size() / 3; ++t) EXPECT_GT(FaceNormal(p, t).y, 0);
    for (const csRenderVertex& v : p.vertices) EXPECT_GT(v.normal.y, 0.5f);
  }
  EXPECT_EQ(triangles, 8u * 8 * 2);
}

TEST(TerrainBuilder, ChunksAtTheEdgeTakeWhatIsLeft) {
  csHeightField f = Field(7, [](int, int) { return 0.5f; });  // 6 x 6 cells
  std::vector<csRenderMesh> pieces;
  csBuildTerrain(f, Shape(6, 2, 4), csRenderMaterial(), pieces);
  ASSERT_EQ(pieces.size(), 4u);
  size_t triangles = 0;
  for (const csRenderMesh& p : pieces) triangles += p.indices.size() / 3;
  EXPECT_EQ(triangles, 6u * 6 * 2);
}

TEST(TerrainBuilder, HeightAtFollowsTheDrawnTriangles) {
  // A single cell with corner heights 0, 1 (x+1), 0.5 (z+1), 0.25 (both).
  csHeightField f;
  f.width = f.depth = 2;
  f.samples = {0.0f, 1.0f, 0.5f, 0.25f};
  csTerrainShape s = Shape(2, 4, 8);
  EXPECT_NEAR(csTerrainHeightAt(f, s, -1, -1), -1, kEps);     // a corner: origin.y
  EXPECT_NEAR(csTerrainHeightAt(f, s, 1, -1), -1 + 4, kEps);  // white corner
  EXPECT_NEAR(csTerrainHeightAt(f, s, 1, 1), -1 + 1, kEps);
  // The cell splits along the diagonal from (x+1, z) to (x, z+1).
  EXPECT_NEAR(csTerrainHeightAt(f, s, -0.5f, -0.5f), -1 + 4 * (0.25f * 1 + 0.25f * 0.5f), kEps);
  EXPECT_NEAR(csTerrainHeightAt(f, s, 0.5f, 0.5f),
              -1 + 4 * (0.25f + (0.5f - 0.25f) * 0.25f + (1.0f - 0.25f) * 0.25f), kEps);
  // Outside: the nearest edge.
  EXPECT_NEAR(csTerrainHeightAt(f, s, 5, -9), -1 + 4, kEps);
}

// Which pieces of one chunk are drawn with the eye at `distance` from its
// level-of-detail centre.
int Drawn(const std::vector<csRenderMesh>& chunk, float distance) {
  return static_cast<int>(std::count_if(chunk.begin(), chunk.end(), [&](const csRenderMesh& p) {
    return distance >= p.lodNear && distance < p.lodFar;
  }));
}

TEST(TerrainBuilder, ExactlyOneLevelOfDetailIsDrawnAtAnyDistance) {
  csHeightField f =
      Field(9, [](int x, int z) { return std::sin(x * 0.9f) * std::cos(z * 0.7f) * 0.5f + 0.5f; });
  csTerrainShape s = Shape(16, 4, 8);
  s.lodDistances = {10, 30};
  std::vector<csRenderMesh> chunk;
  csBuildTerrain(f, s, csRenderMaterial(), chunk);
  ASSERT_EQ(chunk.size(), 3u);  // one chunk at steps 1, 2 and 4
  for (float d : {0.0f, 9.99f, 10.0f, 29.0f, 30.0f, 1e6f}) EXPECT_EQ(Drawn(chunk, d), 1) << d;
  for (const csRenderMesh& p : chunk) EXPECT_EQ(p.lodCentre, chunk[0].lodCentre);
  EXPECT_EQ(chunk[0].lodNear, 0);
  EXPECT_EQ(chunk[1].lodNear, 10);
  EXPECT_EQ(chunk[2].lodFar, std::numeric_limits<float>::max());
}

TEST(TerrainBuilder, CoarseSkirtsReachBelowTheFineEdge) {
  // A sharp ridge along the chunk's edge at z = 0 that the coarse level
  // (every other sample) cuts straight across.
  csHeightField f = Field(5, [](int x, int z) { return z == 0 && x % 2 == 1 ? 0.0f : 1.0f; });
  csTerrainShape s = Shape(4, 2, 4);
  s.lodDistances = {5};
  std::vector<csRenderMesh> chunk;
  csBuildTerrain(f, s, csRenderMaterial(), chunk);
  ASSERT_EQ(chunk.size(), 2u);
  const csRenderMesh& coarse = chunk[1];
  float lowest = std::numeric_limits<float>::max();
  for (const csRenderVertex& v : coarse.vertices) lowest = std::min(lowest, v.position.y);
  // The fine edge dips to origin.y; the skirt must reach at least as low.
  EXPECT_LE(lowest, s.origin.y);
  // Skirt triangles face outwards: on the z = min edge, toward −Z.
  bool outward = false;
  for (size_t t = 0; t < coarse.indices.size() / 3; ++t) {
    csVector3 n = FaceNormal(coarse, t);
    if (std::fabs(n.y) < kEps && n.z < 0) outward = true;
  }
  EXPECT_TRUE(outward);
}

// Every level's rows: the grid's triangles in order, row k lying between
// the z its description gives and each cell of six indices between the x
// it gives (what shadows are drawn over).
TEST(TerrainBuilder, RowsDescribeWhereEachRowsTrianglesLie) {
  csHeightField f = Field(13, [](int x, int z) { return (x * 7 + z * 3) % 5 / 4.0f; });
  csTerrainShape s = Shape(24, 3, 8);  // chunks of 8 and of the 4 cells left
  s.lodDistances = {10};
  std::vector<csRenderMesh> pieces;
  csBuildTerrain(f, s, csRenderMaterial(), pieces);
  ASSERT_FALSE(pieces.empty());
  for (const csRenderMesh& p : pieces) {
    const csGridRows& rows = p.rows;
    ASSERT_GT(rows.count, 0);
    ASSERT_GT(rows.depth, 0);
    ASSERT_GT(rows.width, 0);
    ASSERT_EQ(rows.indicesPerRow % 6, 0);
    ASSERT_LE(static_cast<size_t>(rows.count) * rows.indicesPerRow, p.indices.size());
    for (int k = 0; k < rows.count; ++k) {
      const float z0 = rows.startZ + k * rows.depth, z1 = z0 + rows.depth;
      for (int i = 0; i < rows.indicesPerRow; ++i) {
        const csVector3& at = p.vertices[p.indices[k * rows.indicesPerRow + i]].position;
        const float x0 = rows.startX + (i / 6) * rows.width, x1 = x0 + rows.width;
        EXPECT_GE(at.z, z0 - kEps) << "row " << k;
        EXPECT_LE(at.z, z1 + kEps) << "row " << k;
        EXPECT_GE(at.x, x0 - kEps) << "row " << k << ", cell " << i / 6;
        EXPECT_LE(at.x, x1 + kEps) << "row " << k << ", cell " << i / 6;
      }
    }
  }
}

TEST(TerrainBuilder, OnlyFullDetailCollides) {
  csHeightField f = Field(9, [](int, int) { return 0.5f; });
  csTerrainShape s = Shape(8, 2, 8);
  s.lodDistances = {20};
  std::vector<csRenderMesh> pieces;
  csBuildTerrain(f, s, csRenderMaterial(), pieces);
  ASSERT_EQ(pieces.size(), 2u);
  csRef<iEngine> engine = MakeEngine();
  csRef<iStaticMeshObject> terrain(MakeStatic(engine, pieces));
  std::vector<csVector3> vertices;
  std::vector<uint32_t> indices;
  terrain->GetCollisionTriangles(vertices, indices);
  EXPECT_EQ(indices.size(), 8u * 8 * 2 * 3);
  EXPECT_EQ(vertices.size(), 9u * 9);
}

TEST(TerrainBuilder, HeightMapsDecodeFromGreyImages) {
  // Grey 0, 128 and 255 in a row, twice.
  const uint8_t rgba[] = {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255,
                          0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255};
  std::string path = std::filesystem::temp_directory_path() / "kelvox_heights.png";
  csRef<iImageIO> io(csCreateImageIO());
  ASSERT_TRUE(io->SavePNG(path.c_str(), rgba, 3, 2));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);

  csHeightField f;
  std::string error;
  ASSERT_TRUE(csDecodeHeightField(bytes.data(), bytes.size(), 64, f, error)) << error;
  EXPECT_EQ(f.width, 3);
  EXPECT_EQ(f.depth, 2);
  EXPECT_NEAR(f.At(0, 1), 0, kEps);
  EXPECT_NEAR(f.At(1, 0), 128 / 255.0f, 1e-3f);
  EXPECT_NEAR(f.At(2, 1), 1, kEps);
  EXPECT_FALSE(csDecodeHeightField(bytes.data(), bytes.size(), 2, f, error));
  EXPECT_NE(error.find("2 to 2 pixels"), std::string::npos) << error;
  const char junk[] = "not an image at all";
  EXPECT_FALSE(csDecodeHeightField(junk, sizeof junk, 64, f, error));
  EXPECT_NE(error.find("not a readable image"), std::string::npos);
}

}  // namespace
