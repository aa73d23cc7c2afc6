// Characters' round shadows as a picture of the ground seen from above: each
// frame every caster's soft disc is drawn into a small map of the square
// around the view, and a surface that receives shadows looks its point up
// there once per pixel. Cheap for any number of casters: a piece of ground
// under fifteen characters pays one texture read a pixel, not fifteen
// distance tests.
//
// A texel holds how much light is left (the discs multiplied together) and
// the height of the highest feet over it, so a surface well above the feet
// takes no shadow and one far below a jumping character a faint one. Needs
// a current GL context between its first Update and Release.
#pragma once

#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/api/math.h"
#include "engine/render/gl_program.h"

class csBlobShadowMap {
 public:
  // Side of the square the map covers, in world units, and its texels.
  static constexpr float kSpan = 64.0f;
  static constexpr int kTexels = 512;

  // Draws the discs of `casters` (centre x, z, radius, feet height each)
  // into the map of the square ahead of an eye at `eye` looking along
  // `forward`, where the view is. Leaves the draw framebuffer unbound and the
  // viewport changed. False with `error` when the map cannot be made.
  bool Update(const std::vector<glm::vec4>& casters, const csVector3& eye, const csVector3& forward,
              std::string& error);
  // The map, and how a world point's (x, z) becomes its texture coordinate:
  // (xz - mapping.xy) * mapping.z.
  GLuint Texture() const { return color; }
  glm::vec3 Mapping() const { return mapping; }
  void Release();

 private:
  bool Ensure(std::string& error);

  // A corner of a disc's square: where it lands in the map (-1 to 1 each
  // way), where it lies across the disc (1 at the rim), the feet's height.
  struct Corner {
    float x, y, u, v, feet;
  };

  csGLProgram program;
  GLuint vao = 0, vbo = 0, fbo = 0, color = 0;
  size_t vboCorners = 0;
  std::vector<Corner> corners;
  glm::vec3 mapping{0, 0, 1};
  bool failed = false;
};
