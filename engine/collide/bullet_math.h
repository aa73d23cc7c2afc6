// Conversions between the engine's geometry and Bullet's. Engine-internal.
#pragma once

#include <btBulletCollisionCommon.h>

#include "engine/api/math.h"

inline btVector3 ToBullet(const csVector3& v) { return btVector3(v.x, v.y, v.z); }
inline csVector3 FromBullet(const btVector3& v) {
  return csVector3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}

// The Bullet transform of a rigid engine transform (world = R * local + o).
inline btTransform ToBullet(const csReversibleTransform& t) {
  const csMatrix3& m = t.GetThis2Other();
  btMatrix3x3 basis(m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33);
  return btTransform(basis, ToBullet(t.GetOrigin()));
}

inline btTransform Translation(const csVector3& origin) {
  btTransform t;
  t.setIdentity();
  t.setOrigin(ToBullet(origin));
  return t;
}
