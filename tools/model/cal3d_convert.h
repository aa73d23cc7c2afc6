// Conversions between the generators' math types and Cal3D's.
#pragma once

#include <cal3d/quaternion.h>
#include <cal3d/vector.h>

#include "vec_math.h"

namespace model {

inline CalVector toCal(Vec3 v) { return CalVector(v.x, v.y, v.z); }
inline Vec3 fromCal(const CalVector& v) { return {v.x, v.y, v.z}; }

// Cal3D stores the inverse of the usual quaternion (it rotates vectors by q* v q), so
// every rotation crosses the boundary conjugated.
inline CalQuaternion toCal(Quat q) { return CalQuaternion(-q.x, -q.y, -q.z, q.w); }
inline Quat fromCal(const CalQuaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

}  // namespace model
