// Batches 2D quads in pixel space (top-left origin, y down) into one
// vertex buffer and draws them with one small shader: solid colour, RGBA
// texture, or single-channel coverage (text) tinted by the colour.
// Needs a current GL 3.3 core context between Create and Destroy.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/gl_program.h"

class csQuadBatch {
 public:
  enum class Fill { Solid, Texture, Coverage };

  csQuadBatch() = default;
  csQuadBatch(const csQuadBatch&) = delete;
  csQuadBatch& operator=(const csQuadBatch&) = delete;
  ~csQuadBatch() = default;  // GL objects go in Destroy, while the context lives

  // False with `error` set when the shader cannot be built.
  bool Create(std::string& error);
  void Destroy();

  // The size of the surface; takes effect at the next Flush.
  void SetViewport(int width, int height);

  // `color` is 0xAARRGGBB.
  void AddSolid(float x, float y, float w, float h, int color);
  // Texture coordinates are 0..1 with v = 0 at the image's top row.
  void AddTextured(GLuint texture, Fill fill, float x, float y, float w, float h, float u0,
                   float v0, float u1, float v1, int color);
  // Draws what is queued and empties the queue.
  void Flush();

 private:
  struct Vertex {
    float x, y, u, v;
    uint8_t rgba[4];
    float fill;
  };
  void AddQuad(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
               int color, Fill fill);

  csGLProgram program;
  GLuint vao = 0;
  GLuint vbo = 0;
  GLint viewportUniform = -1;
  int viewportW = 1, viewportH = 1;
  GLuint boundTexture = 0;  // the texture of the queued textured quads
  // Pictures share their textures with 3D drawing, which samples them with
  // mipmaps and repeats them; the 2D way (no mipmaps, edges clamped) is
  // this sampler's, bound while queued pictures draw.
  GLuint imageSampler = 0;
  GLuint boundSampler = 0;
  std::vector<Vertex> vertices;
};
