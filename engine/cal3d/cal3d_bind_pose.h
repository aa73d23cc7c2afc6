// A Cal3D model's bind pose as the renderer takes it, built once per model:
// every submesh as a piece with its vertices' bones, the bone palette of a
// pose, and per bone a box around the vertices it moves, so that the bounds
// of a pose come from the bones alone instead of from every posed vertex.
// Engine-internal.
#pragma once

#include <cal3d/cal3d.h>

#include <vector>

#include "engine/api/scene.h"
#include "engine/cal3d/cal3d_loader.h"
#include "engine/scene/render_mesh.h"

class csCal3DBindPose {
 public:
  // Floats a bone takes in the palette: three rows of four.
  static constexpr int kPaletteStride = 12;

  // One submesh drawn as one piece: its mesh's index among the meshes
  // attached to an instance (the model's meshIds order), and its own.
  struct Part {
    int mesh, submesh;
  };

  explicit csCal3DBindPose(const csCal3DModel& model);

  const std::vector<csRenderMesh>& Meshes() const { return meshes; }
  const std::vector<std::vector<csSkinInfluences>>& Influences() const { return influences; }
  const std::vector<Part>& Parts() const { return parts; }
  // The skeleton's bones, and one more entry (always the identity) when
  // some vertex follows no bone at all.
  int PaletteSize() const { return paletteSize; }

  // A palette of PaletteSize() identities: the bind pose.
  std::vector<float> IdentityPalette() const;
  // Writes the bones of `skeleton`'s current state into `palette`.
  void FillPalette(CalSkeleton* skeleton, float* palette) const;
  // A box holding every vertex as `palette` poses it (empty without
  // vertices).
  csBox3 Bounds(const float* palette) const;

 private:
  // The bind-pose box of the vertices one palette entry moves.
  struct BoneBox {
    int entry;
    csVector3 centre, half;
  };

  void AddSubmesh(const csCal3DModel& model, int meshIndex, int submeshIndex,
                  std::vector<csBox3>& boxes);

  std::vector<csRenderMesh> meshes;
  std::vector<std::vector<csSkinInfluences>> influences;
  std::vector<Part> parts;
  std::vector<BoneBox> boneBoxes;
  int boneCount = 0;
  int paletteSize = 0;
  bool unbound = false;  // some vertex follows no bone
  // The ranges of a vertex's total positive and negative weight (1 and 0 in
  // models whose weights add up, as they should): a posed vertex lies in
  // the bones' moved boxes scaled by the first, less their scaling by the
  // second.
  float minPositive = 1, maxPositive = 1;
  float minNegative = 0, maxNegative = 0;
};
