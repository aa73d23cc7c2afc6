// The far level worked out for placed models when a map loads: fewer
// triangles over the model's own vertices, facing as before, and none at
// all where it would not help or would spoil the shading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/loader/far_level.h"
#include "engine/scene/render_mesh.h"

namespace {

constexpr float kPi = 3.14159265f;

// A unit sphere of shared vertices, `rings` bands from pole to pole and
// `sides` round, facing outwards.
csRenderMesh Sphere(int rings, int sides) {
  csRenderMesh m;
  // Both loops include their end: the last column repeats the first one's positions, up to
  // rounding, to close the seam, and the poles have a vertex per column. Sphere(16, 24) makes 17 *
  // 25 = 425 vertices and 720 triangles.
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s <= sides; ++s) {
      const float polar = kPi * static_cast<float>(r) / static_cast<float>(rings);
      const float around = 2 * kPi * static_cast<float>(s) / static_cast<float>(sides);
      csRenderVertex v;
      v.position = csVector3(std::sin(polar) * std::cos(around), std::cos(polar),
                             std::sin(polar) * std::sin(around));
      // On a unit sphere about the origin the position is also the outward normal.
      v.normal = v.position;
      m.vertices.push_back(v);
    }
  const auto row = static_cast<uint32_t>(sides + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      const uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s), b = a + 1,
                     c = a + row, d = c + 1;
      // At the poles two corners of one of the triangles coincide: a and b on the first band, c
      // and d on the last. Those triangles have no area and are left out, 24 at each pole for 24
      // sides.
      if (r > 0) m.indices.insert(m.indices.end(), {a, b, c});
      if (r + 1 < rings) m.indices.insert(m.indices.end(), {b, d, c});
    }
  return m;
}

// The same triangles with corners of their own: flat shading.
csRenderMesh Unshared(const csRenderMesh& shared) {
  csRenderMesh m;
  for (uint32_t i : shared.indices) {
    // The new index is the vertex count before the push, so 720 triangles become 2160 vertices,
    // none used twice.
    m.indices.push_back(static_cast<uint32_t>(m.vertices.size()));
    m.vertices.push_back(shared.vertices[i]);
  }
  return m;
}

csVector3 FaceNormal(const csRenderMesh& m, const std::vector<uint32_t>& indices, size_t t) {
  // The indices come separately from the mesh so that a far level can be measured over the
  // original vertices. The result is not normalised; the tests use its direction.
  const csVector3& a = m.vertices[indices[t * 3]].position;
  const csVector3& b = m.vertices[indices[t * 3 + 1]].position;
  const csVector3& c = m.vertices[indices[t * 3 + 2]].position;
  return csCross(b - a, c - a);
}

TEST(FarLevel, ARoundModelKeepsItsShapeWithFewerTriangles) {
  const csRenderMesh sphere = Sphere(16, 24);
  const std::vector<uint32_t> far = csClusterFarLevel(sphere, 5);
  ASSERT_FALSE(far.empty());
  ASSERT_EQ(far.size() % 3, 0u);
  // The full sphere has 2160 indices, so at most 1440, or 480 triangles, may be left.
  EXPECT_LE(far.size(), sphere.indices.size() * 2 / 3);
  int outward = 0;
  for (size_t t = 0; t < far.size() / 3; ++t) {
    const uint32_t a = far[t * 3], b = far[t * 3 + 1], c = far[t * 3 + 2];
    ASSERT_LT(std::max({a, b, c}), sphere.vertices.size());
    EXPECT_TRUE(a != b && b != c && a != c) << "triangle " << t << " folds to nothing";
    // The sphere is centred on the origin, so a triangle's middle is also a direction outwards,
    // and a positive dot product with the face normal means it faces out.
    const csVector3 middle =
        (sphere.vertices[a].position + sphere.vertices[b].position + sphere.vertices[c].position) /
        3.0f;
    outward += csDot(FaceNormal(sphere, far, t), middle) > 0;
  }
  // Whole and facing out: seen from afar it still hides what is behind it.
  EXPECT_EQ(outward, static_cast<int>(far.size() / 3));
}

TEST(FarLevel, AFlatModelIsGroupedInItsOwnPlane) {
  // No height at all: the grid's cells have no size along it.
  csRenderMesh ground;
  for (int z = 0; z <= 10; ++z)
    for (int x = 0; x <= 10; ++x) {
      csRenderVertex v;
      v.position = csVector3(static_cast<float>(x), 0, static_cast<float>(z));
      ground.vertices.push_back(v);
    }
  for (uint32_t z = 0; z < 10; ++z)
    for (uint32_t x = 0; x < 10; ++x) {
      // a and c lie on one row, b and d on the next, 11 vertices later. For the first cell b - a
      // is (0, 0, 1) and c - a is (1, 0, 0), whose cross product points up, as the last check
      // expects.
      const uint32_t a = z * 11 + x, b = a + 11, c = a + 1, d = b + 1;
      ground.indices.insert(ground.indices.end(), {a, b, c, c, b, d});
    }
  const std::vector<uint32_t> far = csClusterFarLevel(ground, 4);
  ASSERT_FALSE(far.empty());
  EXPECT_LE(far.size(), ground.indices.size() / 2);
  for (size_t t = 0; t < far.size() / 3; ++t) EXPECT_GT(FaceNormal(ground, far, t).y, 0);
}

TEST(FarLevel, NoneWhereItWouldNotHelpOrWouldSpoilTheShading) {
  const csRenderMesh sphere = Sphere(16, 24);
  csRenderMesh quad;
  for (const csVector3& p :
       {csVector3(0, 0, 0), csVector3(1, 0, 0), csVector3(0, 0, 1), csVector3(1, 0, 1)}) {
    csRenderVertex v;
    v.position = p;
    quad.vertices.push_back(v);
  }
  quad.indices = {0, 2, 1, 1, 2, 3};
  // From here on the meshes are copies of the sphere with one change. At 5 cells the sphere itself
  // does get a far level, as the first test shows, so an empty result comes from the change.
  csRenderMesh pastTheEnd = sphere;
  // Vertices run from 0 to 424, so 425 is the first index out of range.
  pastTheEnd.indices.back() = static_cast<uint32_t>(sphere.vertices.size());
  csRenderMesh noTriangles = sphere;
  noTriangles.indices.clear();
  csRenderMesh farOff = sphere;
  farOff.vertices[0].position.x = std::numeric_limits<float>::infinity();
  csRenderMesh notANumber = sphere;
  notANumber.vertices[5].position.y = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::string name;
    csRenderMesh mesh;
    int cells;
  } cases[] = {
      {"facets with corners of their own", Unshared(sphere), 5},
      {"two triangles, fine enough as they are", quad, 1},
      {"an index past the vertices", pastTheEnd, 5},
      {"no triangles", noTriangles, 5},
      {"a vertex at infinity", farOff, 5},
      {"a vertex that is not a number", notANumber, 5},
      {"no cells", sphere, 0},
      {"as many cells as vertices: nothing saved", sphere, 200},
  };
  for (const auto& c : cases) EXPECT_TRUE(csClusterFarLevel(c.mesh, c.cells).empty()) << c.name;
}

}  // namespace
