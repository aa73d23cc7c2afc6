/*
 * Ensure makes the shader, texture and buffers once; Update then places the square, turns casters
 * into textured squares on the CPU and blends them into the cleared map in one draw. Texture and
 * Mapping belong together and are read after Update, since the square moves with the eye. Release
 * drops everything, and a later Update builds it again.
 */
#include "engine/render/blob_shadow_map.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr float kDarkness = 0.6f;  // of the light taken under the middle
// The square's middle lies this far ahead of the eye.
constexpr float kAhead = csBlobShadowMap::kSpan / 2 - 8.0f;
// Texels round each disc that carry the feet's height but no shadow, so a
// surface read between texels at the rim still finds the height.
constexpr float kRimTexels = 2.0f;
// The height of "no feet here": far below any surface.
constexpr float kNoFeet = -1.0e4f;

// Corners arrive already in clip space, so no matrix is needed. The feet's height is flat because
// all corners of a square carry the same value.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aAcross;
layout(location = 2) in float aFeet;
out vec2 vAcross;
flat out float vFeet;
void main() {
  vAcross = aAcross;
  vFeet = aFeet;
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// Light left: darkest in the middle, none taken at the rim. Multiplied into
// the map by the blending; the feet's height goes in by the larger.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vAcross;
flat in float vFeet;
uniform float uDarkness;
out vec4 fragColor;
void main() {
  float inside = max(1.0 - dot(vAcross, vAcross), 0.0);
  fragColor = vec4(1.0 - uDarkness * inside, 1.0, 1.0, vFeet);
}
)";

}  // namespace

// A non-zero `fbo` means everything is built. A failure is remembered, so the build is not tried
// again each frame until Release clears the flag.
bool csBlobShadowMap::Ensure(std::string& error) {
  if (fbo) return true;
  if (failed) {
    error = "the shadow map did not build";
    return false;
  }
  if (!program.Build("blob shadows", kVertexShader, kFragmentShader, error)) {
    failed = true;
    return false;
  }
  glUseProgram(program.Id());
  glUniform1f(program.Uniform("uDarkness"), kDarkness);
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  // Alpha holds world heights, including negative ones and kNoFeet, which a normalised 8-bit
  // format would clamp to 0..1.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kTexels, kTexels, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Beyond the square: full light, no feet.
  const float border[4] = {1, 1, 1, kNoFeet};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    // Release comes first because it clears `failed`. It also zeroes `fbo`, which would otherwise
    // make the next Ensure report success.
    Release();
    failed = true;
    error = "the shadow map cannot be drawn into";
    return false;
  }
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Corner),
                        reinterpret_cast<void*>(offsetof(Corner, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Corner),
                        reinterpret_cast<void*>(offsetof(Corner, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Corner),
                        reinterpret_cast<void*>(offsetof(Corner, feet)));
  glBindVertexArray(0);
  return true;
}

bool csBlobShadowMap::Update(const std::vector<glm::vec4>& casters, const csVector3& eye,
                             const csVector3& forward, std::string& error) {
  if (!Ensure(error)) return false;
  csVector3 ahead(forward.x, 0, forward.z);
  const float flat = ahead.Norm();
  // kAhead is 24, so looking along an axis the square reaches about 56 units ahead and 8 behind.
  // Looking straight up or down leaves no direction to scale, and the square centres on the eye.
  ahead = flat > 1e-3f ? ahead * (kAhead / flat) : csVector3();
  const float x = eye.x + ahead.x, z = eye.z + ahead.z;
  // The square moves a whole texel at a time, so still shadows stay still.
  const float texel = kSpan / kTexels;
  // A texel is 64 / 512 = 0.125 units. With x = 10.3 the edge at -21.7 is texel -173.6, floored to
  // -174, giving -21.75.
  const float originX = std::floor((x - kSpan / 2) / texel) * texel;
  const float originZ = std::floor((z - kSpan / 2) / texel) * texel;
  mapping = glm::vec3(originX, originZ, 1.0f / kSpan);

  corners.clear();
  for (const glm::vec4& c : casters) {
    const float reach = c.z + kRimTexels * texel;
    // World units become -1 to 1 across the map. The side is twice the reach, hence the factor 4:
    // a radius of 0.5 gives a reach of 0.75 and a side of 12 texels.
    const float x0 = (c.x - reach - originX) / kSpan * 2 - 1, x1 = x0 + reach / kSpan * 4;
    const float y0 = (c.y - reach - originZ) / kSpan * 2 - 1, y1 = y0 + reach / kSpan * 4;
    if (x1 < -1 || x0 > 1 || y1 < -1 || y0 > 1) continue;
    // Above 1, so the rim of the disc stays at its true radius inside the widened square: 0.75 /
    // 0.5 = 1.5 at the corners.
    const float across = reach / c.z;
    const Corner a{x0, y0, -across, -across, c.w}, b{x1, y0, across, -across, c.w},
        d{x1, y1, across, across, c.w}, e{x0, y1, -across, across, c.w};
    corners.insert(corners.end(), {a, b, d, a, d, e});
  }

  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, kTexels, kTexels);
  // Scissor and colour mask limit glClear as well, so both are set before it.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Full light is neutral for multiplying and kNoFeet for the maximum. The clear runs without
  // casters too, or the last discs would stay.
  glClearColor(1, 1, 1, kNoFeet);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!corners.empty()) {
    glUseProgram(program.Id());
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const auto bytes = static_cast<GLsizeiptr>(corners.size() * sizeof(Corner));
    // The buffer only grows; `vboCorners` is its capacity, and smaller frames overwrite its front.
    if (corners.size() > vboCorners) {
      glBufferData(GL_ARRAY_BUFFER, bytes, corners.data(), GL_STREAM_DRAW);
      vboCorners = corners.size();
    } else {
      glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, corners.data());
    }
    glEnable(GL_BLEND);
    // Colour is multiplied, so discs leaving 0.4 and 0.7 of the light leave 0.28 together. Alpha
    // keeps the larger value, and the maximum ignores the blend factors.
    glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ONE, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners.size()));
    // Put back so that later blending does not inherit the maximum on alpha.
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

void csBlobShadowMap::Release() {
  program.Destroy();
  if (vao) glDeleteVertexArrays(1, &vao);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteTextures(1, &color);
  vao = vbo = fbo = color = 0;
  // A new buffer starts without storage, so a stale capacity would send the next upload to
  // glBufferSubData with nothing to write into.
  vboCorners = 0;
  failed = false;
}
