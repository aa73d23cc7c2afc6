#include "engine/collide/capsule_triangle.h"

#include <algorithm>

namespace {

// Core segment and triangle closer than this have no reliable separating
// direction.
constexpr btScalar kCoreTouch = 1e-4f;
// Lengths squared below this are a point.
constexpr btScalar kTinySquared = 1e-12f;

btScalar Clamp01(btScalar x) { return std::clamp(x, btScalar(0), btScalar(1)); }

// The point of triangle (a, b, c) closest to p, by the Voronoi region of
// the triangle that p lies in: a corner, an edge or the face.
btVector3 ClosestPointTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                               const btVector3& c) {
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const btScalar scale = 1 / (va + vb + vc);
  return a + ab * (vb * scale) + ac * (vc * scale);
}

// Closest points of the segments [p1, q1] and [p2, q2]; returns their
// squared distance.
btScalar ClosestSegmentSegment(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                               const btVector3& q2, btVector3& on1, btVector3& on2) {
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
  btScalar s = 0, t = 0;
  if (a <= kTinySquared && e <= kTinySquared) {
    // Both are points.
  } else if (a <= kTinySquared) {
    t = Clamp01(f / e);
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kTinySquared) {
      s = Clamp01(-c / a);
    } else {
      const btScalar b = d1.dot(d2);
      const btScalar denom = a * e - b * b;
      // Parallel segments: any point of the first will do to start.
      s = denom > 0 ? Clamp01((b * f - c * e) / denom) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = Clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = Clamp01((b - c) / a);
      }
    }
  }
  on1 = p1 + d1 * s;
  on2 = p2 + d2 * t;
  return (on1 - on2).length2();
}

// Whether `x`, a point of the triangle's plane (normal `n`, any length),
// lies inside the triangle: on the inner side of all three edges.
bool InsideTriangle(const btVector3& x, const btVector3* t, const btVector3& n) {
  for (int i = 0; i < 3; ++i) {
    const btVector3& a = t[i];
    const btVector3& b = t[(i + 1) % 3];
    if ((b - a).cross(x - a).dot(n) < 0) return false;
  }
  return true;
}

// How far the plane of `t` keeps the upright segment centre ± (0, half, 0),
// moved on by `motion`, from itself, in units of the normal's length `n`:
// the least and greatest signed distance over the way.
void PlaneSpan(const btVector3& centre, const btVector3& motion, btScalar half, const btVector3* t,
               const btVector3& n, btScalar& least, btScalar& most) {
  const btScalar start = n.dot(centre - t[0]);
  const btScalar end = start + n.dot(motion);
  const btScalar spread = btFabs(half * n.y());
  least = btMin(start, end) - spread;
  most = btMax(start, end) + spread;
}

}  // namespace

btScalar ClosestSegmentTriangle(const btVector3& p, const btVector3& q, const btVector3* t,
                                btVector3& onSegment, btVector3& onTriangle) {
  const btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
  const btScalar n2 = n.length2();
  const btScalar dp = n.dot(p - t[0]), dq = n.dot(q - t[0]);
  if ((dp > 0 && dq > 0) || (dp < 0 && dq < 0)) {
    // All on one side: the end nearer the plane is nearest the triangle
    // when it lies over the triangle (the usual case of standing on it).
    const bool pNearer = btFabs(dp) <= btFabs(dq);
    const btVector3& end = pNearer ? p : q;
    const btScalar d = pNearer ? dp : dq;
    const btVector3 below = end - n * (d / n2);
    if (InsideTriangle(below, t, n)) {
      onSegment = end;
      onTriangle = below;
      return d * d / n2;
    }
  } else if (dp != dq) {
    const btVector3 at = p + (q - p) * (dp / (dp - dq));
    if (InsideTriangle(at, t, n)) {
      onSegment = onTriangle = at;
      return 0;
    }
  }
  // Otherwise the closest pair has an end of the segment or an edge of the
  // triangle in it.
  onSegment = p;
  onTriangle = ClosestPointTriangle(p, t[0], t[1], t[2]);
  btScalar best = (onSegment - onTriangle).length2();
  const btVector3 fromQ = ClosestPointTriangle(q, t[0], t[1], t[2]);
  const btScalar fromQDistance = (q - fromQ).length2();
  if (fromQDistance < best) {
    best = fromQDistance;
    onSegment = q;
    onTriangle = fromQ;
  }
  for (int i = 0; i < 3; ++i) {
    btVector3 s, e;
    const btScalar d = ClosestSegmentSegment(p, q, t[i], t[(i + 1) % 3], s, e);
    if (d < best) {
      best = d;
      onSegment = s;
      onTriangle = e;
    }
  }
  return best;
}

bool CapsuleTriangleContact(const csUprightCapsule& capsule, const btVector3& centre,
                            const btVector3* t, btScalar margin, csCapsuleContact& out) {
  const btVector3 half(0, capsule.halfCore, 0);
  btVector3 onSegment, onTriangle;
  const btScalar d2 =
      ClosestSegmentTriangle(centre - half, centre + half, t, onSegment, onTriangle);
  if (d2 < kCoreTouch * kCoreTouch) return false;
  const btScalar d = btSqrt(d2);
  out.normal = (onSegment - onTriangle) / d;
  out.onSurface = onTriangle + out.normal * margin;
  out.distance = d - capsule.radius - margin;
  return true;
}

bool CapsuleMayTouch(const csUprightCapsule& capsule, const btVector3& centre, const btVector3* t,
                     btScalar margin) {
  const btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
  const btScalar reach = (capsule.radius + margin) * btSqrt(n.length2());
  btScalar least, most;
  PlaneSpan(centre, btVector3(0, 0, 0), capsule.halfCore, t, n, least, most);
  return least < reach && most > -reach;
}

csCastOutcome CastCapsuleTriangle(const csUprightCapsule& capsule, const btVector3& from,
                                  const btVector3& motion, const btVector3* t, btScalar margin,
                                  btScalar& fraction, csCapsuleContact& contact) {
  {
    // A sweep that stays further from the triangle's plane than the radius
    // (and the gap a sweep stops at) never touches the triangle.
    const btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
    const btScalar reach = (capsule.radius + margin + kCapsuleCastTolerance) * btSqrt(n.length2());
    btScalar least, most;
    PlaneSpan(from, motion, capsule.halfCore, t, n, least, most);
    if (least > reach || most < -reach) return csCastOutcome::Miss;
  }
  return AdvanceCapsule(
      from, motion,
      [&](const btVector3& centre, csCapsuleContact& c) {
        return CapsuleTriangleContact(capsule, centre, t, margin, c);
      },
      fraction, contact);
}
