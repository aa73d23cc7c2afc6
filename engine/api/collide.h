// Collision detection.
#pragma once

#include "engine/api/math.h"
#include "engine/api/ref.h"

struct iCollideSystem : public virtual iBase {
  SCF_INTERFACE(iCollideSystem, 2, 0, 0)
};
