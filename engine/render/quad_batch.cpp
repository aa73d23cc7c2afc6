/*
 * Queues 2D rectangles as triangles on the CPU and sends them to GL in one draw. The Add methods
 * end in AddQuad, which appends six vertices carrying their own colour and fill code, so solid and
 * textured quads can share a draw. Only one texture and sampler pair holds for a whole batch; a
 * change of pair, a new viewport size or a full queue makes Flush run first. Create must succeed
 * before quads are queued, and the caller must end with a Flush for the last ones to appear.
 */
#include "engine/render/quad_batch.h"

#include <cstddef>
#include <string>

namespace {

// Quads per draw call; the buffer is allocated once at this size.
constexpr size_t kMaxQuads = 4096;
// Two triangles with their shared corners repeated, as there is no index buffer.
constexpr size_t kVerticesPerQuad = 6;

// Pixels map to -1..1 with y turned over: in an 800 x 600 viewport (400, 0) becomes (0, 1), the
// middle of the top edge.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aFill;
uniform vec2 uViewport;
out vec2 vUV;
out vec4 vColor;
out float vFill;
void main() {
  vec2 ndc = vec2(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0);
  gl_Position = vec4(ndc, 0.0, 1.0);
  vUV = aUV;
  vColor = aColor;
  vFill = aFill;
}
)";

// The fill codes are 0, 1 and 2, and the tests sit halfway between them so that interpolation
// error cannot pick the wrong branch.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in float vFill;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  if (vFill < 0.5) {
    fragColor = vColor;
  } else if (vFill < 1.5) {
    fragColor = texture(uTexture, vUV) * vColor;
  } else {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUV).r);
  }
}
)";

// The enum's order is part of the shader's contract: reordering Fill changes which branch a quad
// takes.
float FillCode(csQuadBatch::Fill fill) { return static_cast<float>(static_cast<int>(fill)); }

}  // namespace

bool csQuadBatch::Create(std::string& error) {
  if (!program.Build("2D", kVertexShader, kFragmentShader, error)) return false;
  viewportUniform = program.Uniform("uViewport");
  glUseProgram(program.Id());
  glUniform1i(program.Uniform("uTexture"), 0);

  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised, so bytes 0..255 reach the shader as 0..1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, rgba)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, fill)));
  glBindVertexArray(0);
  vertices.reserve(kMaxQuads * kVerticesPerQuad);

  glGenSamplers(1, &imageSampler);
  glSamplerParameteri(imageSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(imageSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(imageSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(imageSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

void csQuadBatch::Destroy() {
  if (vbo) glDeleteBuffers(1, &vbo);
  if (vao) glDeleteVertexArrays(1, &vao);
  if (imageSampler) glDeleteSamplers(1, &imageSampler);
  program.Destroy();
  vbo = vao = imageSampler = 0;
  boundTexture = boundSampler = 0;
  vertices.clear();
}

void csQuadBatch::SetViewport(int width, int height) {
  if (width == viewportW && height == viewportH) return;
  Flush();  // queued quads belong to the old size
  // At least 1, because the vertex shader divides by the viewport.
  viewportW = width > 0 ? width : 1;
  viewportH = height > 0 ? height : 1;
}

void csQuadBatch::AddSolid(float x, float y, float w, float h, int color) {
  // Leaves the bound texture alone: the solid branch does not sample it, so solid quads do not
  // break a textured batch.
  AddQuad(x, y, w, h, 0, 0, 0, 0, color, Fill::Solid);
}

void csQuadBatch::AddTextured(GLuint texture, Fill fill, float x, float y, float w, float h,
                              float u0, float v0, float u1, float v1, int color) {
  // Glyph atlases sample the way their texture says.
  GLuint sampler = fill == Fill::Texture ? imageSampler : 0;
  // The queued quads must go out with the pair they were added under.
  if (texture != boundTexture || sampler != boundSampler) {
    Flush();
    boundTexture = texture;
    boundSampler = sampler;
  }
  AddQuad(x, y, w, h, u0, v0, u1, v1, color, fill);
}

void csQuadBatch::AddQuad(float x, float y, float w, float h, float u0, float v0, float u1,
                          float v1, int color, Fill fill) {
  if (!program.Id()) return;
  // Checked before appending, so a quad is never split and the vector stays within the 24576
  // vertices reserved.
  if (vertices.size() + kVerticesPerQuad > kMaxQuads * kVerticesPerQuad) Flush();
  auto c = static_cast<uint32_t>(color);
  // 0x00FF0000 is opaque red (alpha 255); 0x80FF0000 has alpha 127.
  uint8_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF,
          a = 255 - ((c >> 24) & 0xFF);  // top byte: transparency
  float f = FillCode(fill);
  Vertex tl{x, y, u0, v0, {r, g, b, a}, f};
  Vertex tr{x + w, y, u1, v0, {r, g, b, a}, f};
  Vertex bl{x, y + h, u0, v1, {r, g, b, a}, f};
  Vertex br{x + w, y + h, u1, v1, {r, g, b, a}, f};
  vertices.insert(vertices.end(), {tl, bl, tr, tr, bl, br});
}

void csQuadBatch::Flush() {
  if (vertices.empty() || !program.Id()) return;
  // Everything this draw depends on is set here: 3D drawing may have changed
  // any of it since the last flush.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, viewportW, viewportH);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  // Alpha uses its own factors, so drawing over an opaque surface leaves its alpha at 1 instead of
  // lowering it: 0.5 + 1 x 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquation(GL_FUNC_ADD);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glUseProgram(program.Id());
  glUniform2f(viewportUniform, static_cast<float>(viewportW), static_cast<float>(viewportH));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, boundTexture);
  glBindSampler(0, boundSampler);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // A fresh buffer store each draw, so GL need not wait for the last one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glBindVertexArray(0);
  glBindSampler(0, 0);  // 3D drawing samples as its textures say
  vertices.clear();
}
