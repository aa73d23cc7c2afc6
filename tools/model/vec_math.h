// Small vector and quaternion types for the model generators.
// Quaternions use the usual Hamilton convention: v' = q v q*.
#pragma once

#include <cmath>

namespace model {

// Supplies value types and free functions for points, directions and turns, with turns built from
// an axis and angle, from Euler angles or from two directions. Angles are radians in axisAngle but
// degrees in eulerXYZ. Rotating takes the conjugate as the inverse, so it needs unit quaternions.
constexpr float kPi = 3.14159265358979323846f;

inline float degrees(float deg) { return deg * kPi / 180.0f; }

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
// A zero vector gives +Y instead of a division by zero.
inline Vec3 normalize(Vec3 a) {
  const float len = length(a);
  return len > 0 ? a * (1.0f / len) : Vec3{0, 1, 0};
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec3 mirrorX(Vec3 a) { return {-a.x, a.y, a.z}; }

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};

// The right factor turns first: rotate(a * b, v) equals rotate(a, rotate(b, v)), so a parent's
// turn goes on the left.
inline Quat operator*(Quat a, Quat b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Half the angle, because rotate applies q on both sides: 90 degrees about Z gives z = w = 0.7071.
inline Quat axisAngle(Vec3 axis, float radians) {
  const Vec3 n = normalize(axis);
  const float s = std::sin(radians * 0.5f);
  return {n.x * s, n.y * s, n.z * s, std::cos(radians * 0.5f)};
}

// Rotation by X, then Y, then Z (angles in degrees): q = Rz * Ry * Rx.
inline Quat eulerXYZ(float xDeg, float yDeg, float zDeg) {
  return axisAngle({0, 0, 1}, degrees(zDeg)) * axisAngle({0, 1, 0}, degrees(yDeg)) *
         axisAngle({1, 0, 0}, degrees(xDeg));
}

inline Quat conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

inline Vec3 rotate(Quat q, Vec3 v) {
  const Quat p{v.x, v.y, v.z, 0};
  const Quat r = q * p * conjugate(q);
  return {r.x, r.y, r.z};
}

// Has no guard for length zero; turnBetween keeps w at about 0.00001 or more by handling opposite
// directions first.
inline Quat normalizeTurn(Quat q) {
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// The smallest turn taking direction `from` onto direction `to`.
inline Quat turnBetween(Vec3 from, Vec3 to) {
  const Vec3 a = normalize(from), b = normalize(to);
  const float c = dot(a, b);
  if (c < -0.99999f) {  // opposite: half a turn about any axis across them
    // Crosses with whichever axis is not nearly parallel to a, so the result can't vanish.
    const Vec3 axis = std::fabs(a.x) < 0.9f ? cross(a, {1, 0, 0}) : cross(a, {0, 1, 0});
    return axisAngle(axis, kPi);
  }
  const Vec3 v = cross(a, b);
  // Before scaling this is the half-angle turn: X onto Y gives (0, 0, 1, 1), which normalizes to
  // 90 degrees about Z.
  return normalizeTurn(Quat{v.x, v.y, v.z, 1 + c});
}

// The edges must differ. A quarter of the way across gives 0.0625 * 2.5 = 0.15625.
inline float smoothstep(float edge0, float edge1, float x) {
  float t = (x - edge0) / (edge1 - edge0);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3 - 2 * t);
}

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace model
