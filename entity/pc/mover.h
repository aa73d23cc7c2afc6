// Moves a walking character through the collision world: an upright capsule
// that slides along walls, climbs walkable slopes, steps over ledges up to
// its step height, falls under gravity and stands on the ground.
#pragma once

#include <cmath>

#include "engine/api/collide.h"

struct iMeshWrapper;

// The character's collision volume, relative to its feet.
struct celCharacterShape {
  float radius = 0.25f;
  // From the feet to the top of the head.
  float height = 1.2f;
  // Ledges up to this height are stepped over while walking.
  float stepHeight = 0.4f;
  // Moves the volume away from the feet (in world axes).
  csVector3 shift;
};

struct celCharacterState {
  // The point the character stands on (the bottom of its volume, less the
  // shift).
  csVector3 feet;
  // Positive up.
  float verticalSpeed = 0;
  bool onGround = false;
};

class celCharacterMover {
 public:
  // Gravity in units per second squared unless set otherwise; a jump at
  // 10 u/s lasts about one second.
  static constexpr float kGravity = 19.6f;
  // Falls never get faster than this.
  static constexpr float kTerminalSpeed = 60.0f;
  // Longest stretch of time moved in one go; longer frames are split.
  static constexpr float kMaxSubStep = 1.0f / 50.0f;
  // Longest frame moved at all: beyond it the character moves in slow
  // motion rather than spending unbounded time on one frame.
  static constexpr float kMaxFrame = 1.0f;
  // The steepest ground a character stands on: the cosine of its slope
  // (50 degrees).
  static constexpr float kMinGroundNormalY = 0.64f;

  celCharacterMover(iCollideSystem* collideSystem, const celCharacterShape& shape);

  const celCharacterShape& Shape() const { return shape; }
  // Non-finite or negative values are ignored.
  void SetGravity(float g) {
    if (std::isfinite(g) && g >= 0) gravity = g;
  }
  float GetGravity() const { return gravity; }
  bool IsValid() const { return capsule.IsValid(); }

  // Moves `state` for `seconds` with the horizontal `velocity` (world
  // axes; its Y is ignored), under gravity. `self` is the character's own
  // mesh, whose collider does not block it. Non-finite input leaves the
  // state as it was.
  void Move(celCharacterState& state, const csVector3& velocity, float seconds, iMeshWrapper* self);
  // Sets a character just placed down on ground within its step height
  // below, standing and still, so it can walk and jump from its first
  // frame. Higher up it is left to fall. True when it stands.
  bool Place(celCharacterState& state, iMeshWrapper* self);

 private:
  csVector3 Centre(const csVector3& feet) const;
  void SubStep(celCharacterState& state, const csVector3& horizontal, float dt);
  void Walk(celCharacterState& state, const csVector3& displacement);
  void Fly(celCharacterState& state, const csVector3& displacement);
  // How a slide treats what it hits: walking climbs walkable slopes,
  // level motion (lifted for a step) climbs nothing, flight lands.
  enum class SlideMode { Walk, Level, Fly };
  // Moves the feet along `displacement`, sliding along what is hit. Sets
  // `blocked` when a wall or a too-steep slope stopped part of the motion;
  // a flight that lands updates `landing`.
  csVector3 Slide(const csVector3& feet, csVector3 displacement, SlideMode mode, bool* blocked,
                  celCharacterState* landing);
  // Moves straight, stopping short of the first contact. Returns where it
  // ended; `hit` tells whether and what it hit.
  csVector3 MoveStraight(const csVector3& feet, const csVector3& displacement, csSweepHit* hit,
                         bool* didHit);
  // Whether a contact below the character can carry it: walkable ground, or
  // the rim (no higher than `highestRim`) of a ledge whose top is walkable.
  bool Supports(const csSweepHit& hit, const csVector3& feet, float highestRim);
  // Looks for ground within `distance` below and settles on it.
  bool SettleOnGround(celCharacterState& state, float distance);
  // Pushes the character out of whatever it overlaps. True when it
  // overlapped nothing to begin with.
  bool Recover(celCharacterState& state);

  csRef<iCollideSystem> collideSystem;
  csRef<iCollider> capsule;
  celCharacterShape shape;
  csCollisionFilter filter;
  float gravity = kGravity;
};
