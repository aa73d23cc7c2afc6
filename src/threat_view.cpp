#include "src/threat_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadToDeg = 57.2957795f;
// An ant shorter than this on screen is a speck among the grass.
constexpr float kSmallestVisiblePixels = 12.0f;

}  // namespace

float BearingDegrees(const csVector3& from, float yrot, const csVector3& to) {
  float dx = to.x - from.x, dz = to.z - from.z;
  // Forward is (-sin, 0, -cos); left is forward turned a quarter to the left.
  float ahead = -std::sin(yrot) * dx - std::cos(yrot) * dz;
  float left = -std::cos(yrot) * dx + std::sin(yrot) * dz;
  if (ahead == 0 && left == 0) return 0;
  return std::atan2(left, ahead) * kRadToDeg;
}

void EdgePoint(float bearing, int width, int height, float margin, float& x, float& y) {
  float cx = width * 0.5f, cy = height * 0.5f;
  float radians = bearing / kRadToDeg;
  // Screen directions: ahead is up (−y), left is −x.
  float ux = -std::sin(radians), uy = -std::cos(radians);
  float halfW = std::max(cx - margin, 1.0f), halfH = std::max(cy - margin, 1.0f);
  float sx = std::fabs(ux) > 1e-6f ? halfW / std::fabs(ux) : 1e9f;
  float sy = std::fabs(uy) > 1e-6f ? halfH / std::fabs(uy) : 1e9f;
  float s = std::min(sx, sy);
  x = cx + ux * s;
  y = cy + uy * s;
}

bool SpitComesAt(const csVector3& spit, const csVector3& velocity, const csVector3& target,
                 float radius, float lifeLeft, float& eta) {
  float speed2 = velocity.SquaredNorm();
  if (!(speed2 > 0)) return false;
  csVector3 toTarget = target - spit;
  float t = csDot(toTarget, velocity) / speed2;
  if (t < 0 || t > lifeLeft) return false;
  csVector3 miss = toTarget - velocity * t;
  if (miss.SquaredNorm() > radius * radius) return false;
  eta = t;
  return true;
}

bool TooSmallToSee(float pixelHeight) { return pixelHeight < kSmallestVisiblePixels; }

const char* StyleName(ThreatStyle style) {
  switch (style) {
    case ThreatStyle::Edge:
      return "edge";
    case ThreatStyle::Marker:
      return "marker";
    case ThreatStyle::InView:
      return "in_view";
    case ThreatStyle::Warning:
      return "warning";
  }
  return "edge";
}

const char* KindName(ThreatKind kind) { return kind == ThreatKind::Spit ? "spit" : "enemy"; }
