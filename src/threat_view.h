// What the player is shown of the threats around the character: which ants
// and spits get an indicator, in which style and where on the screen. Pure
// geometry, kept apart from drawing so that it can be tested on its own.
#pragma once

#include <cstddef>

#include "engine/api/math.h"

// How far a spit flies before it is gone (10 units a second for 5 s): an
// ant nearer than this can hit the character.
constexpr float kSpitReach = 50.0f;

enum class ThreatKind { Enemy, Spit };

// How a threat is shown:
// - Edge: off screen; an arrow at the screen's edge points the way to turn;
// - Marker: on screen but too small to make out; a mark over it;
// - InView: on screen and big enough to see as it is;
// - Warning: a spit on screen flying at the character, boxed in red.
enum class ThreatStyle { Edge, Marker, InView, Warning };

struct HudIndicator {
  unsigned target = 0;  // the entity's id
  ThreatKind kind = ThreatKind::Enemy;
  ThreatStyle style = ThreatStyle::Edge;
  float distance = 0;  // from the character's feet
  // Degrees from the character's facing to the threat, positive to the
  // left, in (-180, 180].
  float bearing = 0;
  // Where it is drawn, in canvas pixels from the top left.
  float x = 0, y = 0;
  // A spit: seconds until it reaches the character on its present course.
  float eta = 0;
};

// The bearing of `to` seen from `from` facing the Y rotation `yrot`
// (degrees, positive to the left).
float BearingDegrees(const csVector3& from, float yrot, const csVector3& to);

// The point where an arrow for `bearing` sits: on the rectangle `margin`
// pixels inside a `width` x `height` canvas, in the direction the player
// must turn (ahead is the top edge, behind the bottom).
void EdgePoint(float bearing, int width, int height, float margin, float& x, float& y);

// Moves edge arrows that would cover each other apart along the edge, the
// nearest threat keeping its true place; other styles stay where they are.
// `count` indicators from `first`, nearest first.
void SpreadEdgeArrows(HudIndicator* first, size_t count, int width, int height, float margin);

// Whether a spit at `spit` moving at `velocity` (world units a second)
// comes within `radius` of `target` in the `lifeLeft` seconds it has; `eta`
// is then the time of its closest pass.
bool SpitComesAt(const csVector3& spit, const csVector3& velocity, const csVector3& target,
                 float radius, float lifeLeft, float& eta);

// Whether a thing that stands `pixelHeight` pixels tall on screen is too
// small to be made out without a marker.
bool TooSmallToSee(float pixelHeight);

// The style name used in the state dump ("edge", "marker", ...).
const char* StyleName(ThreatStyle style);
const char* KindName(ThreatKind kind);
