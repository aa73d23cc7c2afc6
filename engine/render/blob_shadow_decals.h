// Characters' round shadows, laid over the finished opaque scene. Each
// caster's shadow is a box around the ground it may fall on; the pixels the
// box covers read the scene's depth, find the world point they show, and
// darken it by how deep inside the caster's disc it lies. Only those pixels
// pay, and not where the stencil marks a surface that takes none (the
// characters themselves): a software rasteriser
// shading the whole ground for a few small discs paid a quarter of a
// frame.
//
// A surface well above the feet takes no shadow, one far below a jumping
// character a faint one. Needs a current GL context between its first Draw
// and Release.
#pragma once

#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/render/gl_program.h"

class csBlobShadowDecals {
 public:
  // The stencil value of pixels that take no shadows (the characters'), as
  // the opaque pass writes it while there are casters.
  static constexpr GLint kNoShadowStencil = 1;
  // Shadows fade out as the feet rise this far above a surface, and none
  // falls on a surface this far above the feet.
  static constexpr float kFadeHeight = 3.0f;
  static constexpr float kReachUp = 0.6f;

  // What the pass needs to know of the view.
  struct View {
    GLuint fbo;          // the scene's framebuffer, bound for drawing
    int x, y, w, h;      // its rectangle that the view fills
    glm::mat4 viewProj;  // the scene's
    glm::vec3 eye;       // for the fog
    glm::vec2 fogRange;  // start and end; a start beyond any view for none
  };

  // Darkens the receiving pixels under `casters` (centre x, z, radius,
  // feet height each). Leaves `view.fbo` bound with its viewport, blending
  // and stencil off. True with nothing drawn when this driver cannot copy
  // the depth; false with `error` when the pass cannot be built.
  bool Draw(const std::vector<glm::vec4>& casters, const View& view, std::string& error);
  void Release();

 private:
  bool Ensure(std::string& error);
  // Copies the scene depth under the casters' boxes.
  bool CopyDepth(const std::vector<glm::vec4>& casters, const View& view);

  csGLProgram program;
  GLint viewProjUniform = -1, invViewProjUniform = -1, viewUniform = -1, eyeUniform = -1,
        fogUniform = -1;
  GLuint vao = 0, boxVbo = 0, casterVbo = 0;
  std::vector<glm::vec4> ordered;  // the casters, boxes around the eye last
  size_t casterCapacity = 0;       // casters the instance buffer holds
  // The copy of the scene's depth that the pass reads.
  GLuint depthFbo = 0, depthTexture = 0;
  int depthW = 0, depthH = 0;
  bool failed = false;
  bool depthCopyFails = false;  // this driver will not copy the scene's depth
  bool depthCopyWorks = false;  // it has copied it once
};
