// A den an enemy comes out of: a hollow carved into the terrain with a flat
// floor just under the spawn point, walls at a walkable slope and a channel
// rising gently towards the middle of the level, so that what spawns there
// lands at once and walks out towards the player. Where the ground lies
// lower than the floor, a mound carries the floor instead.
#pragma once

#include <functional>

#include "engine/api/scene.h"

class SpawnDen {
 public:
  // `spawn` is where enemies appear; the channel opens towards `toward`.
  SpawnDen(const csVector3& spawn, const csVector2& toward);

  // The ground at (x, z) with the den carved into `natural`, the height the
  // terrain would have there without it.
  float Shape(float x, float z, float natural) const;
  // How far the den lowers or raises the ground at (x, z).
  float Change(float x, float z, float natural) const {
    return std::fabs(Shape(x, z, natural) - natural);
  }
  // Where the den's wall meets the untouched ground, going out from the
  // spawn point `turn` radians round from the channel.
  csVector2 Rim(float turn, const std::function<float(float, float)>& natural) const;

  float Floor() const;
  const csVector3& Spawn() const { return spawn; }
  // 1 on the den's floor, fading to 0 a little way up its walls.
  float FloorShare(float x, float z) const;

 private:
  csVector3 spawn;
  csVector2 exit;  // unit direction of the channel
};
