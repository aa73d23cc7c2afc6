// What one frame of the scene renderer needs, filled once at its start and
// handed to each pass: the camera's matrices and axes, the sector, where the
// frame is drawn, and what was collected to draw. The renderer keeps one and
// refills it, so the lists keep their room from frame to frame.
#pragma once

#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <vector>

#include "engine/api/graphics.h"
#include "engine/api/view.h"
#include "engine/render/draw_item.h"
#include "engine/render/render_settings.h"

namespace kelvox::render {

struct FrameView {
  // A rectangle of the framebuffer drawn into, GL's rows (from the bottom).
  struct Area {
    int x = 0, y = 0, w = 0, h = 0;
  };

  unsigned long frame = 0;  // counts the frames drawn
  iSector* sector = nullptr;
  RenderSettings settings;  // as they were when the frame began

  // The camera.
  glm::mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
  csVector3 eye;
  csVector3 right, up, forward;  // the view's axes in the world
  float scaleX = 1, scaleY = 1;  // the projection's
  float pixelsPerUnit = 1;       // drawn pixels a unit spans at distance 1
  float nearClip = 0;

  // Where it goes: `viewport` (top-left origin) of a surface of
  // `surfaceW` x `surfaceH`, drawn at `drawW` x `drawH`, off screen or
  // straight into the window.
  csRect viewport;
  int surfaceW = 0, surfaceH = 0;
  int viewW = 0, viewH = 0;  // the viewport's size
  int glY = 0;               // the viewport's bottom row, as GL counts
  int drawW = 0, drawH = 0;
  bool offScreen = false;
  GLuint fbo = 0;  // drawn into: the off-screen target's, or the window's
  Area area;       // drawn into, in `fbo`

  // What is drawn.
  std::vector<DrawItem> opaque, blended;
  std::vector<LightSet> lights;        // DrawItem::lights points in here
  std::vector<glm::vec4> blobCasters;  // centre x, z, radius, feet height
  float particleCover = 0;             // screens the blended billboards cover, summed
};

}  // namespace kelvox::render
