// Loads a Cal3D model from the VFS: the .cfg, then its skeleton, meshes,
// materials (with their textures) and animations through Cal3D's loader.
// Engine-internal.
#pragma once

#include <cal3d/cal3d.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/api/objreg.h"
#include "engine/api/scene.h"
#include "engine/scene/render_mesh.h"

// Cal3D 0.11 never frees the tracks of a core animation, even those its own
// loader made: this frees them (and their keyframes) and empties the list.
void csFreeCoreAnimationTracks(CalCoreAnimation* animation);

// Frees every animation's tracks, then the model.
struct csCalCoreModelDeleter {
  void operator()(CalCoreModel* core) const;
};

// A model ready to make instances of.
struct csCal3DModel {
  std::unique_ptr<CalCoreModel, csCalCoreModelDeleter> core;
  // Core mesh ids, attached to every instance in this order.
  std::vector<int> meshIds;
  // Animation names by core animation id.
  std::vector<std::string> animationNames;
  // Surfaces by core material id.
  std::vector<csRenderMaterial> materials;
  size_t vertexCount = 0;
  size_t triangleCount = 0;
};

// Loads the model of the .cfg at `cfgPath`. Returns false with `error`
// naming the file at fault and what is wrong. Textures that cannot be read
// are not errors: each adds a line to `warnings` and leaves its surface
// untextured.
bool csLoadCal3DModel(iObjectRegistry* reg, const std::string& cfgPath, csCal3DModel& out,
                      std::string& error, std::vector<std::string>& warnings);
