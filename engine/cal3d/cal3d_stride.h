// How fast a model's walk carries it over the ground when played at its
// authored rate: the speed at which its planted feet slide back under it.
// The sprite plays the walk at the ground speed over this, so the feet
// stay put whatever the model's size. Found once, when the model loads, by
// posing the walk: the feet are the skeleton's end bones that come lowest,
// and a planted foot is one on the floor. A walk without such feet (a
// model that glides) is taken to cover what Kelvox's does for its height.
// Engine-internal.
#pragma once

#include "engine/api/math.h"
#include "engine/cal3d/cal3d_loader.h"

namespace kelvox::cal3d {

// Ground one cycle of Kelvox's walk covers, as a share of his height
// (0.586 of 1.203): what a walk without planted feet is taken to cover.
constexpr float kStridePerHeight = 0.487f;

// The ground speed at which animation `walk` of `model` plays at its own
// rate without the feet sliding; `bindBox` is the model's box in the bind
// pose. 0 when `walk` is not an animation of the model or lasts no time.
float WalkStrideSpeed(const csCal3DModel& model, int walk, const csBox3& bindBox);

}  // namespace kelvox::cal3d
