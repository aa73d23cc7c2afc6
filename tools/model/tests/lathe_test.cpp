// Geometry of the lathe primitive: outward winding, unit normals, closed volumes and
// texture coordinates kept inside their swatch.
#include "lathe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace model {
namespace {

// Builds lathe meshes from a table of shapes and runs one parameterized test over them, with two
// separate tests for where the front lies and how keyed profiles end. Each table entry holds a
// function that makes the shape and the volume its mesh should enclose, either as a closed formula
// or as a marker asking for the profile to be integrated. Winding is checked twice: triangle by
// triangle against the vertex normals, then through the sign of the whole mesh's volume.
constexpr float kPiF = 3.14159265f;
// Lies away from the default 0..1 rectangle, so a texture coordinate left at 0 or 1 fails the
// bounds checks.
const UvRect kSwatch{0.25f, 0.5f, 0.5f, 0.75f};

struct LatheCase {
  std::string name;
  // Called in the test body, so no shape is built while the cases are being registered.
  std::function<LatheShape()> make;
  float expectedVolume;  // 0 for open patches
};

void PrintTo(const LatheCase& c, std::ostream* os) { *os << c.name; }

// Negative, so it can't be mistaken for a real volume or for the 0 of open patches.
constexpr float kIntegrateProfile = -1;  // expected volume: the profile's, integrated

// Volume swept by a round profile along a unit-length axis.
float profileVolume(const Profile& p) {
  constexpr int kSteps = 20000;
  float v = 0;
  for (int i = 0; i < kSteps; ++i) {
    const Section a = p(static_cast<float>(i) / kSteps), b = p(static_cast<float>(i + 1) / kSteps);
    // Trapezoid rule on the ellipse area pi * rx * rz. Where h stands still, as across a flat end,
    // the step adds nothing.
    v += kPiF * 0.5f * (a.rx * a.rz + b.rx * b.rz) * (b.h - a.h);
  }
  return v;
}

// Adds the signed tetrahedra between the origin and each triangle. On a closed mesh the parts
// outside cancel, so the origin may lie anywhere; counter-clockwise winding seen from outside
// gives a positive sum.
float signedVolume(const MeshData& m) {
  float v = 0;
  for (const auto& t : m.triangles) {
    const Vec3 a = m.vertices[t[0]].position, b = m.vertices[t[1]].position,
               c = m.vertices[t[2]].position;
    v += dot(a, cross(b, c)) / 6;
  }
  return v;
}

LatheShape shape(Vec3 base, Vec3 tip, Profile p, int rings, int segments, Vec3 front = {0, 0, -1}) {
  LatheShape s;
  s.base = base;
  s.tip = tip;
  s.front = front;
  s.profile = std::move(p);
  s.rings = rings;
  s.segments = segments;
  return s;
}

class LatheTest : public ::testing::TestWithParam<LatheCase> {};

TEST_P(LatheTest, WindsOutwardsWithUnitNormalsAndEnclosesItsVolume) {
  MeshData mesh;
  const LatheShape lathe = GetParam().make();
  addLathe(mesh, lathe, kSwatch, Skin::rigid(3));
  // An empty mesh would pass the loops below without checking anything.
  ASSERT_FALSE(mesh.triangles.empty());
  for (const MeshVertex& v : mesh.vertices) {
    EXPECT_NEAR(length(v.normal), 1.0f, 1e-4f);
    EXPECT_GE(v.u, kSwatch.u0);
    EXPECT_LE(v.u, kSwatch.u1);
    EXPECT_GE(v.v, kSwatch.v0);
    EXPECT_LE(v.v, kSwatch.v1);
    ASSERT_EQ(v.influences.size(), 1u);
    EXPECT_EQ(v.influences[0].bone, 3);
  }
  int inward = 0;
  for (const auto& t : mesh.triangles) {
    const Vec3 a = mesh.vertices[t[0]].position;
    const Vec3 face = cross(mesh.vertices[t[1]].position - a, mesh.vertices[t[2]].position - a);
    const Vec3 n =
        mesh.vertices[t[0]].normal + mesh.vertices[t[1]].normal + mesh.vertices[t[2]].normal;
    // Triangles with two corners on one point have no direction to compare, so they are passed
    // over.
    if (length(face) > 1e-9f && dot(face, n) <= 0) ++inward;
  }
  EXPECT_EQ(inward, 0) << "triangles wound against their normals";
  float expected = GetParam().expectedVolume;
  if (expected == kIntegrateProfile) expected = profileVolume(lathe.profile);
  if (expected > 0) {
    // Flat facets cut inside a curve: a 32-sided polygon covers about 0.6% less than its circle,
    // well within the 3% allowed.
    EXPECT_NEAR(signedVolume(mesh), expected, 0.03f * expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LatheTest,
    ::testing::Values(
        LatheCase{"sphere_up",
                  [] {
                    return shape({0, -1, 0}, {0, 1, 0}, ellipsoidProfile(1, 1), 24, 32);
                  },
                  4.0f / 3 * kPiF},
        LatheCase{"ellipsoid_tilted",
                  [] {
                    // The axis (0.6, 0.8, 0) has length 1, hence the half-length 0.5 in the
                    // expected volume.
                    return shape({1, 2, 3}, {1.6f, 2.8f, 3}, ellipsoidProfile(0.3f, 0.2f), 24, 32,
                                 {0, 0, 1});
                  },
                  4.0f / 3 * kPiF * 0.5f * 0.3f * 0.2f},
        LatheCase{"capsule_along_z",
                  [] {
                    // Of the length 2, the two round ends take 0.25 each, leaving a 1.5 cylinder
                    // plus one full sphere. The axis runs along Z, so the front is given as +Y.
                    return shape({0, 0, 1}, {0, 0, -1}, capsuleProfile(2, 0.25f, 0.25f), 24, 32,
                                 {0, 1, 0});
                  },
                  kPiF * 0.25f * 0.25f * 1.5f + 4.0f / 3 * kPiF * 0.25f * 0.25f * 0.25f},
        LatheCase{"keyed_drum",
                  [] {
                    // Base and tip are 1 apart, as profileVolume needs.
                    return shape(
                        {0, 0, 0}, {0, 1, 0},
                        keyedProfile({{0, 0, 0}, {0, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, {1, 0, 0}}), 24,
                        48);
                  },
                  kIntegrateProfile},
        LatheCase{"visor_patch",
                  [] {
                    LatheShape s = shape({0, 0, 0}, {0, 1, 0},
                                         superellipsoidProfile(0.5f, 0.5f, 2, 2.3f), 6, 10);
                    s.s0 = 0.3f;
                    s.s1 = 0.7f;
                    s.t0 = 0.4f;
                    s.t1 = 0.6f;
                    return s;
                  },
                  0.0f}),
    [](const auto& info) { return info.param.name; });

TEST(LatheTest, FaceOfAPartSitsTowardsItsFront) {
  // s = 0.5 is the front: with front -Z the middle column of a patch must face -Z.
  LatheShape s = shape({0, 0, 0}, {0, 1, 0}, ellipsoidProfile(1, 1), 8, 8);
  s.s0 = 0.4f;
  s.s1 = 0.6f;
  MeshData mesh;
  addLathe(mesh, s, kSwatch, Skin::rigid(0));
  // Eight segments make nine columns, so row 4, column 4 is index 40, where s = 0.4 + 0.2 * 4 / 8
  // = 0.5.
  const MeshVertex& middle = mesh.vertices[4 * 9 + 4];
  EXPECT_LT(middle.position.z, -0.9f);
  EXPECT_LT(middle.normal.z, -0.9f);
}

TEST(LatheTest, KeyedProfileClosesExactlyAtZeroRadiusKeys) {
  const Profile p = keyedProfile({{0, 0, 0}, {0.5f, 1, 1}, {1, 0, 0}});
  EXPECT_EQ(p(0).rx, 0.0f);
  EXPECT_EQ(p(1).rz, 0.0f);
  EXPECT_FLOAT_EQ(p(0.5f).rx, 1.0f);
}

}  // namespace
}  // namespace model
