// The collide system's side of csColliderWrapper: wrappers register here and
// the system keeps their collision objects in step with their meshes.
// Engine-internal.
#pragma once

#include "engine/api/collide.h"

struct iAttachedColliders : public virtual iBase {
  SCF_INTERFACE(iAttachedColliders, 1, 0, 0)
  virtual void Attach(csColliderWrapper* wrapper) = 0;
  virtual void Detach(csColliderWrapper* wrapper) = 0;
  // The mesh whose object holds `wrapper`; null until it has been found.
  virtual iMeshWrapper* FindMesh(csColliderWrapper* wrapper) = 0;
};
