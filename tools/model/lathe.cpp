#include "lathe.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace model {

namespace {

constexpr float kNormalStep = 1e-3f;  // parameter step of the numeric derivatives
// The coarse stand-in halves a lathe's sides only from five up (five become
// three), and its rings from three up: fewer would flatten the part.
constexpr int kMinCoarseSides = 5;
constexpr int kMinCoarseRings = 3;

// Superellipse point for angle a: |x|^e + |z|^e = 1.
float superPow(float c, float exponent) {
  return std::copysign(std::pow(std::fabs(c), 2.0f / exponent), c);
}

struct Frame {
  Vec3 axis, right, front;
  float length;
};

Frame makeFrame(const LatheShape& shape) {
  Frame f;
  const Vec3 d = shape.tip - shape.base;
  f.length = length(d);
  if (f.length <= 0) throw std::runtime_error("lathe with zero length axis");
  f.axis = d * (1.0f / f.length);
  f.front = normalize(shape.front - f.axis * dot(shape.front, f.axis));
  f.right = cross(f.front, f.axis);
  return f;
}

Vec3 surfacePoint(const LatheShape& shape, const Frame& f, float s, float t) {
  const Section sec = shape.profile(std::clamp(t, 0.0f, 1.0f));
  const float a = 2 * kPi * s;
  const float x = sec.rx * superPow(std::sin(a), sec.exponent) + sec.dx;
  const float z = -sec.rz * superPow(std::cos(a), sec.exponent) + sec.dz;
  return shape.base + f.axis * (sec.h * f.length) + f.right * x + f.front * z;
}

Vec3 surfaceNormal(const LatheShape& shape, const Frame& f, float s, float t) {
  // d/ds x d/dt points outwards with s running back -> right -> front.
  for (float nudge : {0.0f, 2 * kNormalStep, 6 * kNormalStep, 20 * kNormalStep}) {
    const float tt = t < 0.5f ? t + nudge : t - nudge;
    const float ta = std::max(0.0f, tt - kNormalStep), tb = std::min(1.0f, tt + kNormalStep);
    const Vec3 ds =
        surfacePoint(shape, f, s + kNormalStep, tt) - surfacePoint(shape, f, s - kNormalStep, tt);
    const Vec3 dt = surfacePoint(shape, f, s, tb) - surfacePoint(shape, f, s, ta);
    const Vec3 n = cross(ds, dt);
    if (length(n) > 1e-10f) return normalize(n);
  }
  return t < 0.5f ? -f.axis : f.axis;  // degenerate pole
}

// sin(pi t), exactly zero at both ends so that closed poles really close.
float poleSin(float t) { return (t <= 0 || t >= 1) ? 0.0f : std::sin(kPi * t); }

float catmullRom(float p0, float p1, float p2, float p3, float u) {
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * (2 * p1 + (-p0 + p2) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u2 +
                 (-p0 + 3 * p1 - 3 * p2 + p3) * u3);
}

// Texture t follows the outline's length rather than the profile parameter, so paint
// keeps its proportions however the profile's keys are spaced.
std::vector<float> textureRows(const LatheShape& shape, const Frame& frame) {
  std::vector<float> rows(shape.rings + 1, 0.0f);
  for (int j = 1; j <= shape.rings; ++j) {
    const float ta = shape.t0 + (shape.t1 - shape.t0) * (j - 1) / shape.rings;
    const float tb = shape.t0 + (shape.t1 - shape.t0) * j / shape.rings;
    float step = 0;
    for (float s : {0.0f, 0.25f, 0.5f, 0.75f}) {
      const float sm = shape.s0 + (shape.s1 - shape.s0) * s;
      step += length(surfacePoint(shape, frame, sm, tb) - surfacePoint(shape, frame, sm, ta));
    }
    rows[j] = rows[j - 1] + step;
  }
  for (float& r : rows) r /= rows.back() > 0 ? rows.back() : 1.0f;
  return rows;
}

// Records the merges that make the lathe's coarse stand-in: a closed pole
// becomes one vertex, then every other side and every other ring goes, each
// merging into its neighbour before it. The last side and ring stay, so a
// closed seam stays closed. A merge always names a vertex still standing.
void recordCoarsening(MeshData& mesh, int first, int rings, int segments) {
  const int cols = segments + 1;
  std::vector<int> standing((rings + 1) * cols);
  for (size_t v = 0; v < standing.size(); ++v) standing[v] = static_cast<int>(v);
  auto at = [cols](int i, int j) { return j * cols + i; };
  auto merge = [&](int from, int into) {
    while (standing[into] != into) into = standing[into];
    standing[from] = into;
    mesh.collapses.push_back({first + from, first + into});
  };
  auto closedPole = [&](int j) {
    const Vec3& p = mesh.vertices[first + at(0, j)].position;
    for (int i = 1; i < cols; ++i)
      if (length(mesh.vertices[first + at(i, j)].position - p) >= 1e-7f) return false;
    return true;
  };
  const bool poles[2] = {closedPole(0), closedPole(rings)};
  for (int end = 0; end < 2; ++end)
    if (poles[end])
      for (int i = 1; i < cols; ++i) merge(at(i, end * rings), at(0, end * rings));
  if (segments >= kMinCoarseSides)
    for (int j = 0; j <= rings; ++j) {
      if ((j == 0 && poles[0]) || (j == rings && poles[1])) continue;
      for (int i = 1; i < segments; i += 2) merge(at(i, j), at(i - 1, j));
    }
  if (rings >= kMinCoarseRings)
    for (int j = 1; j < rings; j += 2)
      for (int i = 0; i < cols; ++i)
        if (standing[at(i, j)] == at(i, j)) merge(at(i, j), at(i, j - 1));
}

}  // namespace

void addLathe(MeshData& mesh, const LatheShape& shape, const UvRect& uv, const Skin& skin) {
  const Frame frame = makeFrame(shape);
  const std::vector<float> texRows = textureRows(shape, frame);
  const int first = static_cast<int>(mesh.vertices.size());
  const int cols = shape.segments + 1, rows = shape.rings + 1;
  for (int j = 0; j < rows; ++j) {
    const float lt = static_cast<float>(j) / shape.rings;
    const float t = shape.t0 + (shape.t1 - shape.t0) * lt;
    for (int i = 0; i < cols; ++i) {
      const float ls = static_cast<float>(i) / shape.segments;
      const float s = shape.s0 + (shape.s1 - shape.s0) * ls;
      MeshVertex v;
      v.position = surfacePoint(shape, frame, s, t);
      v.normal = surfaceNormal(shape, frame, s, t);
      v.u = uv.u0 + (uv.u1 - uv.u0) * ls;
      v.v = uv.v1 - (uv.v1 - uv.v0) * texRows[j];
      v.influences = skinWeights(skin, v.position);
      mesh.vertices.push_back(v);
    }
  }
  for (int j = 0; j < shape.rings; ++j) {
    for (int i = 0; i < shape.segments; ++i) {
      const int a = first + j * cols + i, b = a + 1, c = a + cols + 1, d = a + cols;
      // Skip the sliver triangles that collapse onto a closed pole.
      const bool bottomPole = length(mesh.vertices[a].position - mesh.vertices[b].position) < 1e-7f;
      const bool topPole = length(mesh.vertices[d].position - mesh.vertices[c].position) < 1e-7f;
      if (!bottomPole) mesh.triangles.push_back({a, b, c});
      if (!topPole) mesh.triangles.push_back({a, c, d});
    }
  }
  recordCoarsening(mesh, first, shape.rings, shape.segments);
}

Profile ellipsoidProfile(float rx, float rz, float exponent) {
  return [=](float t) {
    const float r = poleSin(t);
    return Section{(1 - std::cos(kPi * t)) * 0.5f, rx * r, rz * r, 0, 0, exponent};
  };
}

Profile superellipsoidProfile(float rx, float rz, float exponentAround, float exponentAlong) {
  return [=](float t) {
    const float r = std::pow(poleSin(t), 2.0f / exponentAlong);
    const float h = (1 - superPow(std::cos(kPi * t), exponentAlong)) * 0.5f;
    return Section{h, rx * r, rz * r, 0, 0, exponentAround};
  };
}

Profile capsuleProfile(float length, float rBase, float rTip, float depthScale, float exponent) {
  // A quarter of t for each round end, the middle half for the straight part.
  constexpr float kCap = 0.25f;
  return [=](float t) {
    float h, r;
    if (t < kCap) {
      const float a = (t / kCap) * kPi * 0.5f;
      h = rBase * (1 - std::cos(a));
      r = t <= 0 ? 0.0f : rBase * std::sin(a);
    } else if (t > 1 - kCap) {
      const float a = ((1 - t) / kCap) * kPi * 0.5f;
      h = length - rTip * (1 - std::cos(a));
      r = t >= 1 ? 0.0f : rTip * std::sin(a);
    } else {
      const float u = (t - kCap) / (1 - 2 * kCap);
      h = rBase + (length - rBase - rTip) * u;
      r = rBase + (rTip - rBase) * u;
    }
    return Section{h / length, r, r * depthScale, 0, 0, exponent};
  };
}

Profile keyedProfile(std::vector<ProfileKey> keys, float exponent) {
  if (keys.size() < 2) throw std::runtime_error("keyed profile needs two keys");
  return [keys = std::move(keys), exponent](float t) {
    const int n = static_cast<int>(keys.size());
    const float x = std::clamp(t, 0.0f, 1.0f) * (n - 1);
    const int i = std::min(static_cast<int>(x), n - 2);
    const float u = x - i;
    if (u == 0 || u == 1) {  // exactly on a key: no rounding, so closed ends stay closed
      const ProfileKey& k = keys[u == 0 ? i : i + 1];
      return Section{k.h, k.rx, k.rz, 0, k.dz, exponent};
    }
    const ProfileKey& k0 = keys[std::max(i - 1, 0)];
    const ProfileKey& k1 = keys[i];
    const ProfileKey& k2 = keys[i + 1];
    const ProfileKey& k3 = keys[std::min(i + 2, n - 1)];
    Section s;
    s.h = catmullRom(k0.h, k1.h, k2.h, k3.h, u);
    s.rx = std::max(0.0f, catmullRom(k0.rx, k1.rx, k2.rx, k3.rx, u));
    s.rz = std::max(0.0f, catmullRom(k0.rz, k1.rz, k2.rz, k3.rz, u));
    s.dz = catmullRom(k0.dz, k1.dz, k2.dz, k3.dz, u);
    s.exponent = exponent;
    return s;
  };
}

}  // namespace model
