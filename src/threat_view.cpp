#include "src/threat_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadToDeg = 57.2957795f;
// An ant shorter than this on screen is a speck among the grass.
constexpr float kSmallestVisiblePixels = 12.0f;
// Edge arrows closer than this cover each other's numbers.
constexpr float kArrowGap = 48.0f;
constexpr int kSpreadSteps = 8;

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

void SpreadEdgeArrows(HudIndicator* first, size_t count, int width, int height, float margin) {
  for (size_t i = 0; i < count; ++i) {
    HudIndicator& it = first[i];
    if (it.style != ThreatStyle::Edge) continue;
    // Against every nearer edge arrow, already in its place; a few steps
    // along the edge are enough for the handful that can crowd one spot.
    for (int step = 0; step < kSpreadSteps; ++step) {
      const HudIndicator* crowding = nullptr;
      for (size_t j = 0; j < i && !crowding; ++j) {
        const HudIndicator& other = first[j];
        float dx = it.x - other.x, dy = it.y - other.y;
        if (other.style == ThreatStyle::Edge && dx * dx + dy * dy < kArrowGap * kArrowGap)
          crowding = &other;
      }
      if (!crowding) break;
      // Along the edge it sits on, away from the arrow it would cover.
      bool onTopOrBottom = it.y <= margin + 1 || it.y >= height - margin - 1;
      if (onTopOrBottom) {
        float away = it.x >= crowding->x ? 1.0f : -1.0f;
        it.x = std::clamp(crowding->x + away * kArrowGap, margin, width - margin);
      } else {
        float away = it.y >= crowding->y ? 1.0f : -1.0f;
        it.y = std::clamp(crowding->y + away * kArrowGap, margin, height - margin);
      }
    }
  }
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
