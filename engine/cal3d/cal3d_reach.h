// How far a Cal3D model reaches over all its animations: a box holding its
// vertices in the bind pose and through every animation, each sampled over
// its length. A sprite's bounding box, the same whether it is drawn or not,
// so that culling and nearby searches do not miss a raised arm or a jump.
// Blends of animations stay close to it (the sprite leaves room for them)
// but are not sampled. Engine-internal.
#pragma once

#include "engine/api/math.h"
#include "engine/cal3d/cal3d_bind_pose.h"
#include "engine/cal3d/cal3d_loader.h"

csBox3 csCal3DReach(const csCal3DModel& model, const csCal3DBindPose& bind);

namespace kelvox::cal3d {

// Poses `skeleton` as `animation` alone has it at `time`.
void PoseAlone(CalSkeleton* skeleton, CalCoreAnimation* animation, float time);

}  // namespace kelvox::cal3d
