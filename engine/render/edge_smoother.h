// Smooths jagged edges after the scene is drawn: the scene goes to an
// off-screen target, and one full-screen pass copies it to the window,
// blending across edges where the brightness jumps (a fast approximate
// anti-aliasing). Far cheaper on a software rasteriser than multisampling,
// which multiplies the depth and colour work of every pixel. Needs a current
// GL context between its first Draw and Release.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "engine/render/gl_program.h"

class csEdgeSmoother {
 public:
  // Draws `texture` (`texW` x `texH` pixels, the scene) over the bound
  // framebuffer's viewport, which the caller has set; the texture may be
  // smaller than the viewport (a scaled scene) and is stretched.
  bool Draw(GLuint texture, int texW, int texH, std::string& error);
  void Release();

 private:
  csGLProgram program;
  GLint texelUniform = -1, sceneUniform = -1;
  GLuint vao = 0;
  bool ready = false, failed = false;
};
