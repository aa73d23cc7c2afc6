// Heavy particles drawn at a lower resolution. A burst of smoke in front
// of the eye lays dozens of blended quads over most of the picture, and a
// software rasteriser pays for every one of those pixels: a big blast
// slowed a frame fourfold. Such a frame draws its blended pieces into a
// layer of half the size each way instead (a quarter of the pixels; a
// quarter of the size for a blast that covers the screen dozens of times),
// tested against a copy of the scene's depth, and lays the layer over the
// scene in one pass. Smoke and sparks are soft, so the lower resolution
// does not show.
//
// The layer holds what the particles add (colour already multiplied by
// coverage) and how much of the scene still shows through (alpha), so
// laying it over is `scene * alpha + colour`, the same picture as blending
// each quad onto the scene in turn. Needs a current GL context between its
// first Begin and Release.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "engine/render/gl_program.h"
#include "engine/render/particle_near.h"
#include "engine/render/render_target.h"
#include "engine/scene/render_mesh.h"

// How much of the screen a billboard piece's quads cover, summed (1 is the
// whole screen once). `eye` and `forward` (the view direction, unit) are
// in the piece's own coordinates; `scaleX`, `scaleY` the projection's
// (1 / tan of half the field of view each way); `nearClip` the near plane.
// A quad nearer than that counts as the whole screen. Quads are sized and
// left out near the eye as `fade` draws them.
float csBillboardCover(const csRenderMesh& source, const csVector3& eye, const csVector3& forward,
                       float scaleX, float scaleY, float nearClip,
                       const kelvox::render::ParticleNearFade& fade);

class csParticleLayer {
 public:
  // The frame's blended pieces cover the screen this many times or more:
  // the layer's two passes cost far less than their pixels at full size.
  static constexpr float kWorthFromCover = 4.0f;
  // From this much cover on, the layer is a quarter of the size each way.
  static constexpr float kQuarterFromCover = 24.0f;

  // Binds the layer for drawing particles that cover the screen `cover`
  // times: its depth a copy of the rectangle (x, y, w, h) of `sceneFbo`'s,
  // its colour "nothing drawn". False (nothing bound) when the layer cannot
  // be made or the depth not copied; the particles are drawn at full size
  // then.
  bool Begin(GLuint sceneFbo, int x, int y, int w, int h, float cover);
  // Lays the layer over the rectangle (x, y, w, h) of `sceneFbo`, which is
  // bound afterwards with that viewport.
  bool Compose(GLuint sceneFbo, int x, int y, int w, int h, std::string& error);
  void Release();

 private:
  csGLProgram program;
  GLint layerUniform = -1;
  GLuint vao = 0;
  // Half and quarter size: each made on first use, remade when the view's
  // size changes.
  csRenderTarget targets[2];
  csRenderTarget* current = nullptr;
  bool programFailed = false;
  bool depthCopyFails = false;  // this driver will not copy the scene's depth
  bool depthCopyWorks = false;  // it has copied it once
};
