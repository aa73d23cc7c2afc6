// The glTF reader: node transforms and scale baked into the vertices,
// mirrored nodes turned right side out, missing normals worked out, and
// forged indices or accessors refused rather than read out of bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/loader/gltf_reader.h"
#include "engine/scene/render_mesh.h"
#include "tests/engine/loader_env.h"

namespace {

constexpr float kEps = 1e-4f;

struct Read {
  bool ok = false;
  std::vector<csRenderMesh> pieces;
  std::string error;
  std::vector<std::string> warnings;
};

Read ReadModel(const std::string& json, float scale = 1) {
  Read r;
  csGltfSource source;
  source.path = "/this/model.gltf";
  std::vector<unsigned char> bytes(json.begin(), json.end());
  r.ok = csReadGltf(source, bytes, scale, r.pieces, r.error, r.warnings);
  return r;
}

csVector3 FaceNormal(const csRenderMesh& m) {
  const csVector3& a = m.vertices[m.indices[0]].position;
  const csVector3& b = m.vertices[m.indices[1]].position;
  const csVector3& c = m.vertices[m.indices[2]].position;
  return csCross(b - a, c - a);
}

TEST(GltfReader, ReadsATriangleWithItsMaterial) {
  Read r = ReadModel(TriangleGltf());
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.pieces.size(), 1u);
  const csRenderMesh& m = r.pieces[0];
  ASSERT_EQ(m.vertices.size(), 3u);
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(m.vertices[1].position, csVector3(1, 0, 0));
  EXPECT_EQ(m.vertices[0].normal, csVector3(0, 1, 0));
  EXPECT_EQ(m.material.baseColor.green, 0.25f);
  EXPECT_EQ(m.material.blend, csBlendMode::Opaque);
}

TEST(GltfReader, BakesNodeTransformAndScale) {
  Read r = ReadModel(TriangleGltf(R"("translation": [10, 0, 0], "scale": [2, 2, 2])"), 3);
  ASSERT_TRUE(r.ok) << r.error;
  // (1, 0, 0): scaled by the node (2) and the map (3), moved by 10 * 3.
  EXPECT_NEAR(r.pieces[0].vertices[1].position.x, 36, kEps);
  EXPECT_NEAR(r.pieces[0].vertices[0].position.x, 30, kEps);
}

TEST(GltfReader, AMirroringNodeKeepsTrianglesFacingOut) {
  Read r = ReadModel(TriangleGltf(R"("scale": [-1, 1, 1])"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.pieces[0].vertices[1].position, csVector3(-1, 0, 0));
  EXPECT_GT(FaceNormal(r.pieces[0]).y, 0);
}

TEST(GltfReader, WorksOutMissingNormals) {
  Read r = ReadModel(TriangleGltf("", {0, 1, 2}, false));
  ASSERT_TRUE(r.ok) << r.error;
  for (const csRenderVertex& v : r.pieces[0].vertices) EXPECT_NEAR(v.normal.y, 1, kEps);
}

TEST(GltfReader, RefusesIndicesPastTheVertices) {
  Read r = ReadModel(TriangleGltf("", {0, 1, 7}));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "the model has no triangles");
  ASSERT_FALSE(r.warnings.empty());
  EXPECT_NE(r.warnings.back().find("index points past the vertices"), std::string::npos);
}

TEST(GltfReader, RefusesAnAccessorLongerThanItsBuffer) {
  std::string json = TriangleGltf();
  // Claim 300 positions in a view of 36 bytes.
  size_t at = json.find("\"count\": 3, \"type\": \"VEC3\",\n                 \"min\"");
  ASSERT_NE(at, std::string::npos);
  json.replace(at, 10, "\"count\": 300");
  Read r = ReadModel(json);
  EXPECT_FALSE(r.ok);
  std::string all = r.error;
  for (const std::string& w : r.warnings) all += "\n" + w;
  EXPECT_NE(all.find("accessor"), std::string::npos) << all;
}

TEST(GltfReader, RefusesWhatIsNotAModel) {
  for (const char* text :
       {"", "{}", "[1, 2, 3]", "glTF\x02\0\0\0", "{\"asset\": {\"version\": \"2.0\"}}"}) {
    Read r = ReadModel(text);
    EXPECT_FALSE(r.ok) << text;
    EXPECT_FALSE(r.error.empty()) << text;
  }
}

}  // namespace

namespace {

// `TriangleGltf` with its primitive drawn in `mode`.
std::string WithMode(std::string json, int mode) {
  const std::string end = "\"material\": 0}]";
  size_t at = json.find(end);
  if (at != std::string::npos)
    json.replace(at, end.size(), "\"material\": 0, \"mode\": " + std::to_string(mode) + "}]");
  return json;
}

struct ModeCase {
  const char* name;
  int mode;
  std::vector<uint16_t> indices;
  std::vector<uint32_t> triangles;  // the list the reader makes
};

class GltfModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(GltfModeTest, BecomesATriangleList) {
  const ModeCase& c = GetParam();
  Read r = ReadModel(WithMode(TriangleGltf("", c.indices), c.mode));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.pieces.size(), 1u);
  EXPECT_EQ(r.pieces[0].indices, c.triangles);
}

// Strips flip every second triangle back to the first one's winding; a
// triangle with a repeated corner (how strips are joined) is dropped.
INSTANTIATE_TEST_SUITE_P(
    Modes, GltfModeTest,
    ::testing::Values(ModeCase{"List", 4, {0, 1, 2, 2, 1}, {0, 1, 2}},
                      ModeCase{"Strip", 5, {0, 1, 2, 0}, {0, 1, 2, 2, 1, 0}},
                      ModeCase{
                          "StripDropsRepeatedCorners", 5, {0, 1, 2, 2, 0, 1}, {0, 1, 2, 0, 2, 1}},
                      ModeCase{"Fan", 6, {0, 1, 2, 1}, {0, 1, 2, 0, 2, 1}},
                      ModeCase{"FanOfOne", 6, {2, 0, 1}, {2, 0, 1}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST(GltfReader, PointsAndLinesAreRefusedSayingSo) {
  for (int mode : {0, 1, 2, 3}) {
    Read r = ReadModel(WithMode(TriangleGltf(), mode));
    EXPECT_FALSE(r.ok) << mode;
    ASSERT_FALSE(r.warnings.empty()) << mode;
    EXPECT_NE(r.warnings.back().find("points or lines"), std::string::npos) << r.warnings.back();
  }
}

// `count` nodes, each with the mesh and the next node twice as its children:
// 2^count visits from a file of a few hundred bytes.
std::string DoublingChain(int count) {
  std::string node = "\"children\": [1, 1]}";
  for (int i = 1; i < count; ++i) {
    node += ", {\"mesh\": 0";
    if (i + 1 < count)
      node += ", \"children\": [" + std::to_string(i + 1) + ", " + std::to_string(i + 1) + "]";
    if (i + 1 < count) node += "}";
  }
  return node;
}

struct GraphCase {
  const char* name;
  std::string node;     // see TriangleGltf
  csLoadBudget budget;  // what the map has left; all zero: no map
  bool loads;
  const char* message;  // in the error, or in a warning when it loads
};

class GltfGraphTest : public ::testing::TestWithParam<GraphCase> {};

TEST_P(GltfGraphTest, EndsInBoundedWorkSayingWhy) {
  const GraphCase& c = GetParam();
  Read r;
  csGltfSource source;
  source.path = "/this/model.gltf";
  csLoadBudget budget = c.budget;
  bool mapped = budget.nodeVisits || budget.vertices;
  if (mapped) source.budget = &budget;
  std::string json = TriangleGltf(c.node);
  std::vector<unsigned char> bytes(json.begin(), json.end());
  r.ok = csReadGltf(source, bytes, 1, r.pieces, r.error, r.warnings);
  EXPECT_EQ(r.ok, c.loads) << r.error;
  std::string said = r.error;
  for (const std::string& w : r.warnings) said += "\n" + w;
  EXPECT_NE(said.find(c.message), std::string::npos) << said;
  if (!r.ok) {
    EXPECT_TRUE(r.pieces.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, GltfGraphTest,
    ::testing::Values(
        // Once exhausted memory: about 2^64 visits.
        GraphCase{"OwnChildTwice", "\"children\": [0, 0]", {}, true, "own ancestor"},
        GraphCase{"LoopThroughAChild",
                  "\"children\": [1]}, {\"children\": [0]",
                  {},
                  true,
                  "own ancestor"},
        GraphCase{"FanOut", DoublingChain(20), {}, false, "node visits in one model"},
        GraphCase{"MapHasNoVisitsLeft", "", {0, 0, 0, 3}, false, "budget of node visits"},
        GraphCase{"MapHasNoVerticesLeft", "", {0, 0, 10, 2}, false, "budget of vertices"},
        GraphCase{"MapHasJustEnough", "", {0, 0, 1, 3}, true, ""}),
    [](const ::testing::TestParamInfo<GraphCase>& info) { return info.param.name; });

}  // namespace
