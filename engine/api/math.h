// Geometry of the interface surface: vectors, boxes and rigid transforms.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

struct csVector3 {
  float x = 0, y = 0, z = 0;
  constexpr csVector3() = default;
  constexpr csVector3(float x, float y, float z) : x(x), y(y), z(z) {}
  constexpr explicit csVector3(float v) : x(v), y(v), z(v) {}

  constexpr csVector3 operator+(const csVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr csVector3 operator-(const csVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr csVector3 operator-() const { return {-x, -y, -z}; }
  constexpr csVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr csVector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  csVector3& operator+=(const csVector3& o) { return *this = *this + o; }
  csVector3& operator-=(const csVector3& o) { return *this = *this - o; }
  csVector3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const csVector3& o) const { return x == o.x && y == o.y && z == o.z; }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  float SquaredNorm() const { return x * x + y * y + z * z; }
  float Norm() const { return std::sqrt(SquaredNorm()); }
  bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

inline float csDot(const csVector3& a, const csVector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline csVector3 csCross(const csVector3& a, const csVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// An axis-aligned box; empty until a point is added.
class csBox3 {
 public:
  csBox3() = default;
  csBox3(const csVector3& min, const csVector3& max) : minv(min), maxv(max) {}
  csBox3(float x1, float y1, float z1, float x2, float y2, float z2)
      : minv(x1, y1, z1), maxv(x2, y2, z2) {}

  const csVector3& Min() const { return minv; }
  const csVector3& Max() const { return maxv; }
  float Min(int axis) const { return minv[axis]; }
  float Max(int axis) const { return maxv[axis]; }
  bool Empty() const { return minv.x > maxv.x || minv.y > maxv.y || minv.z > maxv.z; }
  csVector3 GetCenter() const { return (minv + maxv) * 0.5f; }
  csVector3 GetSize() const { return maxv - minv; }
  // Moves the box so that its centre is `c`, keeping its size.
  void SetCenter(const csVector3& c) {
    csVector3 half = GetSize() * 0.5f;
    minv = c - half;
    maxv = c + half;
  }
  void StartBoundingBox() { *this = csBox3(); }
  void AddBoundingVertex(const csVector3& v) {
    minv = {std::min(minv.x, v.x), std::min(minv.y, v.y), std::min(minv.z, v.z)};
    maxv = {std::max(maxv.x, v.x), std::max(maxv.y, v.y), std::max(maxv.z, v.z)};
  }
  bool In(const csVector3& p) const {
    return p.x >= minv.x && p.x <= maxv.x && p.y >= minv.y && p.y <= maxv.y && p.z >= minv.z &&
           p.z <= maxv.z;
  }
  bool TestIntersect(const csBox3& o) const {
    return !Empty() && !o.Empty() && minv.x <= o.maxv.x && maxv.x >= o.minv.x &&
           minv.y <= o.maxv.y && maxv.y >= o.minv.y && minv.z <= o.maxv.z && maxv.z >= o.minv.z;
  }
  // Squared distance from `p` to the box (0 inside).
  float SquaredDistance(const csVector3& p) const {
    float d = 0;
    for (int i = 0; i < 3; ++i) {
      float v = p[i];
      if (v < minv[i]) d += (minv[i] - v) * (minv[i] - v);
      if (v > maxv[i]) d += (v - maxv[i]) * (v - maxv[i]);
    }
    return d;
  }

 private:
  static constexpr float kBig = std::numeric_limits<float>::max();
  csVector3 minv{kBig, kBig, kBig};
  csVector3 maxv{-kBig, -kBig, -kBig};
};

// A 3x3 matrix, row-major.
struct csMatrix3 {
  float m11 = 1, m12 = 0, m13 = 0;
  float m21 = 0, m22 = 1, m23 = 0;
  float m31 = 0, m32 = 0, m33 = 1;
  csVector3 operator*(const csVector3& v) const {
    return {m11 * v.x + m12 * v.y + m13 * v.z, m21 * v.x + m22 * v.y + m23 * v.z,
            m31 * v.x + m32 * v.y + m33 * v.z};
  }
  csMatrix3 GetTranspose() const { return {m11, m21, m31, m12, m22, m32, m13, m23, m33}; }
};

// The rotation about Y by `angle` radians (right-handed, Y up): an entity
// with Y rotation θ faces (−sin θ, 0, −cos θ).
inline csMatrix3 csYRotMatrix3(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {c, 0, s, 0, 1, 0, -s, 0, c};
}

// A rigid transform between an object's own frame ("this") and the world
// ("other"): world = rotation * local + origin.
class csReversibleTransform {
 public:
  csReversibleTransform() = default;
  csReversibleTransform(const csMatrix3& thisToOther, const csVector3& origin)
      : o2t(thisToOther), origin(origin) {}

  csVector3 This2Other(const csVector3& local) const { return o2t * local + origin; }
  csVector3 Other2This(const csVector3& world) const {
    return o2t.GetTranspose() * (world - origin);
  }
  const csVector3& GetOrigin() const { return origin; }
  void SetOrigin(const csVector3& o) { origin = o; }
  const csMatrix3& GetThis2Other() const { return o2t; }
  void SetThis2Other(const csMatrix3& m) { o2t = m; }

 private:
  csMatrix3 o2t;
  csVector3 origin;
};

// The world box around `local` moved by the rigid transform `t`; empty for
// an empty box.
csBox3 csTransformBox(const csBox3& local, const csReversibleTransform& t);
