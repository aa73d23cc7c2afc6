// Draws the quads of an alpha-blended billboard piece (particles) back to
// front: each frame their order for the eye is written over the piece's
// index buffer. Needs a current GL context.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/gpu_cache.h"
#include "engine/scene/render_mesh.h"

class csBillboardOrder {
 public:
  // `source` is the piece's render mesh as last uploaded, `eye` in the
  // mesh's own coordinates. The scratch lists grow to the largest piece
  // once and are reused.
  void BackToFront(const csGpuPiece& piece, const csRenderMesh& source, const csVector3& eye);

 private:
  std::vector<std::pair<float, uint32_t>> quads;  // distance squared, quad
  std::vector<uint32_t> indices;
};
