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
