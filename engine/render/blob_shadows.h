// Characters' round shadows, laid over the ground once it is drawn. For each
// character, the cells of the ground grid under it are drawn again, clipped
// to the part of the view around it, multiplying the picture by the light
// left: darkest in the middle of the character's disc, none at its rim.
// Only those few pixels pay; nothing is read back from the picture, which a
// software rasteriser would have to finish first.
//
// A surface well above the feet takes no shadow, one far below a jumping
// character a faint one. Needs a current GL context between Begin and
// Release.
#pragma once

#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <string>

#include "engine/api/math.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_cache.h"

class csBlobShadows {
 public:
  // Shadows fade out as the feet rise this far above a surface, and none
  // falls on a surface this far above the feet.
  static constexpr float kFadeHeight = 3.0f;
  static constexpr float kReachUp = 0.6f;

  struct View {
    glm::mat4 viewProj;
    glm::vec3 eye;       // for the fog
    glm::vec2 fogRange;  // start and end; a start beyond any view for none
    int x, y, w, h;      // the view's rectangle in the framebuffer
  };

  // Sets up the pass for a frame. False with `error` when it cannot be built.
  bool Begin(const View& view, std::string& error);
  // Shades the cells of `piece` (a grid, drawn at `model`) under `caster`
  // (centre x, z, radius, feet height) where its shadow may fall on them.
  void Shade(const csGpuPiece& piece, const csReversibleTransform& model, const glm::vec4& caster);
  // Leaves GL as the opaque pass had it (scissor off).
  void End();
  void Release();

 private:
  csGLProgram program;
  GLint modelUniform = -1, viewProjUniform = -1, casterUniform = -1, eyeUniform = -1,
        fogUniform = -1;
  View view{};
  const csGpuPiece* boundPiece = nullptr;
  const csReversibleTransform* boundModel = nullptr;
  bool failed = false;
};
