// An off-screen picture to draw into: a colour texture, read back with
// linear filtering, and a depth and stencil buffer packed like the window's
// (so depth can be copied between them). Needs a current GL context between
// Ensure and Release.
#pragma once

#include <epoxy/gl.h>

struct csRenderTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;

  // Made, or remade at w x h; false (nothing made) when the driver cannot
  // draw into it.
  bool Ensure(int w, int h);
  void Release();
};

// One triangle over the whole viewport, with texture coordinates vUv
// running 0 to 1 across it; drawn with glDrawArrays(GL_TRIANGLES, 0, 3) and
// any vertex array bound.
inline constexpr const char* kFullViewVertexShader = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
