// Cal3D's levels of detail as the generator lays them out: at every level
// the triangles Cal3D keeps are whole and those it leaves off have really
// collapsed; the coarsest level of a closed part is still closed, a quarter
// of the triangles; and merges that cannot be laid out are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

#include "lathe.h"
#include "progressive_mesh.h"

namespace model {
namespace {

const UvRect kSwatch{0.25f, 0.5f, 0.5f, 0.75f};
using Triangle = std::array<int, 3>;

// The triangles Cal3D keeps with the last `merged` vertices merged (as
// CalSubmesh::setLodLevel makes them, merges followed until a kept vertex),
// and the ones it leaves off, numbered the same way.
struct Level {
  std::vector<Triangle> kept, dropped;
};

Level levelOf(const MeshData& m, int merged) {
  const int standing = static_cast<int>(m.vertices.size()) - merged;
  size_t faces = m.triangles.size();
  for (size_t v = static_cast<size_t>(standing); v < m.vertices.size(); ++v)
    faces -= static_cast<size_t>(m.vertices[v].faceCollapseCount);
  auto resolve = [&](int v) {
    while (v >= standing) v = m.vertices[v].collapseId;
    return v;
  };
  Level level;
  for (size_t f = 0; f < m.triangles.size(); ++f) {
    const Triangle& t = m.triangles[f];
    (f < faces ? level.kept : level.dropped)
        .push_back({resolve(t[0]), resolve(t[1]), resolve(t[2])});
  }
  return level;
}

bool degenerate(const Triangle& t) { return t[0] == t[1] || t[1] == t[2] || t[0] == t[2]; }

int mergedCount(const MeshData& m) {
  return static_cast<int>(std::count_if(m.vertices.begin(), m.vertices.end(),
                                        [](const MeshVertex& v) { return v.collapseId >= 0; }));
}

LatheShape shape(Profile p, int rings, int segments, float s0 = 0, float s1 = 1) {
  LatheShape s;
  s.base = {0, 0, 0};
  s.tip = {0, 1, 0};
  s.profile = std::move(p);
  s.rings = rings;
  s.segments = segments;
  s.s0 = s0;
  s.s1 = s1;
  return s;
}

MeshData lathe(const LatheShape& s) {
  MeshData m;
  addLathe(m, s, kSwatch, Skin::rigid(0));
  return m;
}

struct PartCase {
  const char* name;
  LatheShape shape;
  bool closed;
  float mostKept;  // of the triangles, at the coarsest level
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class ProgressiveLatheTest : public ::testing::TestWithParam<PartCase> {};

TEST_P(ProgressiveLatheTest, EveryLevelKeepsWholeTrianglesAndDropsCollapsedOnes) {
  const MeshData full = lathe(GetParam().shape);
  const MeshData laid = progressiveLayout(full);
  ASSERT_EQ(laid.vertices.size(), full.vertices.size());
  ASSERT_EQ(laid.triangles.size(), full.triangles.size());
  EXPECT_TRUE(laid.collapses.empty());
  const int merges = mergedCount(laid);
  EXPECT_EQ(merges, static_cast<int>(full.collapses.size()));
  for (int merged = 0; merged <= merges; ++merged) {
    const Level level = levelOf(laid, merged);
    for (const Triangle& t : level.kept) ASSERT_FALSE(degenerate(t)) << merged << " merged";
    for (const Triangle& t : level.dropped) ASSERT_TRUE(degenerate(t)) << merged << " merged";
  }
}

// Closed, when every edge (by where its ends lie: a seam's two copies of a
// vertex are one point) is shared by exactly two triangles, going opposite
// ways.
bool closedSurface(const MeshData& m, const std::vector<Triangle>& triangles) {
  auto key = [&m](int v) {
    const Vec3& p = m.vertices[v].position;
    return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                           std::lround(p.z * 1e4f));
  };
  using Point = decltype(key(0));
  std::map<std::pair<Point, Point>, int> edges;
  for (const Triangle& t : triangles) {
    if (key(t[0]) == key(t[1]) || key(t[1]) == key(t[2]) || key(t[0]) == key(t[2])) continue;
    for (int k = 0; k < 3; ++k) ++edges[{key(t[k]), key(t[(k + 1) % 3])}];
  }
  for (const auto& [edge, count] : edges) {
    auto back = edges.find({edge.second, edge.first});
    if (count != 1 || back == edges.end() || back->second != 1) return false;
  }
  return true;
}

float signedVolume(const MeshData& m, const std::vector<Triangle>& triangles) {
  float v = 0;
  for (const Triangle& t : triangles)
    v += dot(m.vertices[t[0]].position,
             cross(m.vertices[t[1]].position, m.vertices[t[2]].position)) /
         6;
  return v;
}

TEST_P(ProgressiveLatheTest, CoarsestLevelIsTheSamePartWithFewerTriangles) {
  const PartCase& c = GetParam();
  const MeshData laid = progressiveLayout(lathe(c.shape));
  const Level coarsest = levelOf(laid, mergedCount(laid));
  EXPECT_LE(static_cast<float>(coarsest.kept.size()),
            c.mostKept * static_cast<float>(laid.triangles.size()));
  if (c.closed) {
    EXPECT_TRUE(closedSurface(laid, levelOf(laid, 0).kept)) << "the full part";
    EXPECT_TRUE(closedSurface(laid, coarsest.kept)) << "no hole where sides or rings went";
    EXPECT_GT(signedVolume(laid, coarsest.kept), 0.3f * signedVolume(laid, levelOf(laid, 0).kept))
        << "still facing out, and not much smaller (five sides become three)";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ProgressiveLatheTest,
    ::testing::Values(
        PartCase{"Ellipsoid", shape(ellipsoidProfile(0.3f, 0.2f), 10, 12), true, 0.3f},
        PartCase{"FiveSidedLimb", shape(capsuleProfile(1, 0.05f, 0.04f), 6, 5), true, 0.4f},
        PartCase{"OddRings", shape(ellipsoidProfile(0.3f, 0.3f), 7, 14), true, 0.35f},
        // Too few sides to halve: only its rings go.
        PartCase{"FourSides", shape(ellipsoidProfile(0.3f, 0.3f), 8, 4), true, 0.6f},
        PartCase{"OpenPlate", shape(ellipsoidProfile(0.3f, 0.3f), 6, 8, 0.3f, 0.7f), false, 0.3f}),
    [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

TEST(ProgressiveLayoutTest, MergesThatCannotBeLaidOutAreRefused) {
  struct Bad {
    const char* name;
    std::vector<Collapse> merges;
  };
  for (const Bad& bad : {Bad{"twice", {{3, 0}, {3, 1}}}, Bad{"into a merged one", {{3, 0}, {2, 3}}},
                         Bad{"into itself", {{3, 3}}}, Bad{"past the end", {{3, 9}}}}) {
    MeshData m;
    m.vertices.resize(4);
    m.triangles = {{0, 1, 2}, {0, 2, 3}};
    m.collapses = bad.merges;
    EXPECT_THROW(progressiveLayout(m), std::runtime_error) << bad.name;
  }
}

}  // namespace
}  // namespace model
