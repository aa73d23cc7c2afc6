// The renderer's entry for 3D drawing, offered by the OpenGL renderer
// plug-in (query it from iGraphics3D). Engine-internal: views use it.
#pragma once

#include "engine/api/graphics.h"
#include "engine/api/view.h"
#include "engine/render/render_settings.h"

struct iSceneDrawer : public virtual iBase {
  SCF_INTERFACE(iSceneDrawer, 1, 0, 0)
  // Draws the camera's sector into `viewport` (pixels, top-left origin) of
  // the canvas, rendered at `scale` of its pixels each way and stretched
  // over it. Nothing happens without a GL context.
  virtual void DrawScene(iCamera* camera, const csRect& viewport, float scale) = 0;
  // The switches of this renderer's drawing, read as each frame begins. It
  // chooses the edge smoothing itself when it opens; tests and benchmarks
  // change them after.
  virtual kelvox::render::RenderSettings& Settings() = 0;
};
