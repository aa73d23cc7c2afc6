// Where a frame of the 3D scene is drawn, and how it is left: scaled or
// smoothed drawing goes to an off-screen target first and is copied to the
// window at the end (through the edge-smoothing pass or as it is); without
// one straight to the window. Needs a current GL context; Release must run
// while it still lives.
#pragma once

#include <string>

#include "engine/render/edge_smoother.h"
#include "engine/render/frame_view.h"
#include "engine/render/render_target.h"

namespace kelvox::render {

class FrameTarget {
 public:
  // Picks the target for `view` (its viewport, surface and settings set)
  // drawn at `scale` of the viewport's pixels each way, fills in where it
  // draws (draw size, off screen, framebuffer and area), binds it, clears it
  // and sets GL up for the opaque pass. `windowDepthCleared`: the window's
  // depth and stencil were just cleared, so drawing straight to it need not
  // clear them again.
  void Begin(FrameView& view, float scale, bool windowDepthCleared);
  // Copies an off-screen frame to the window and leaves GL as the 2D pass
  // expects to find it. A failing smoothing pass sets `ok` false and `error`
  // unless the frame had already failed.
  void End(const FrameView& view, bool& ok, std::string& error);
  void Release();

 private:
  // The colour, depth and stencil a frame starts from.
  static void Clear(const FrameView& view, bool windowDepthCleared);
  static void RestoreState(const FrameView& view);

  csRenderTarget target;
  csEdgeSmoother edges;
};

}  // namespace kelvox::render
