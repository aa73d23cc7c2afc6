#include "engine/render/blob_shadow_decals.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <string>

namespace {

constexpr float kDarkness = 0.6f;  // of the light taken under the middle of a disc

// The box of a caster's shadow, x and z from -1 to 1 across the disc, y
// from 0 (where the fade ends below the feet) to 1 (the reach above them),
// as triangles wound counter-clockwise seen from outside.
constexpr float kBoxCorners[] = {
    1,  0, 1,  1,  0, -1, 1,  1, -1, 1,  0, 1,  1,  1, -1, 1,  1, 1,   // +x
    -1, 0, -1, -1, 0, 1,  -1, 1, 1,  -1, 0, -1, -1, 1, 1,  -1, 1, -1,  // -x
    -1, 1, 1,  1,  1, 1,  1,  1, -1, -1, 1, 1,  1,  1, -1, -1, 1, -1,  // +y
    -1, 0, -1, 1,  0, -1, 1,  0, 1,  -1, 0, -1, 1,  0, 1,  -1, 0, 1,   // -y
    -1, 0, 1,  1,  0, 1,  1,  1, 1,  -1, 0, 1,  1,  1, 1,  -1, 1, 1,   // +z
    1,  0, -1, -1, 0, -1, -1, 1, -1, 1,  0, -1, -1, 1, -1, 1,  1, -1,  // -z
};
constexpr GLsizei kBoxVertices = sizeof(kBoxCorners) / sizeof(float) / 3;

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aCorner;
layout(location = 1) in vec4 aCaster;  // centre x, z, radius, feet height
uniform mat4 uViewProj;
flat out vec4 vCaster;
void main() {
  vCaster = aCaster;
  vec3 world = vec3(aCaster.x + aCaster.z * aCorner.x,
                    aCaster.w - FADE_HEIGHT + (FADE_HEIGHT + REACH_UP) * aCorner.y,
                    aCaster.y + aCaster.z * aCorner.z);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The light left at the surface a pixel shows: darkest in the middle of
// the disc, fading as the feet rise above the surface and into the fog.
// Multiplied onto the scene by the blending.
constexpr const char* kFragmentShader = R"(
flat in vec4 vCaster;
uniform sampler2D uDepth;
uniform mat4 uInvViewProj;
uniform vec4 uView;  // the view's corner in the framebuffer, 2 / its size
uniform vec3 uEye;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  vec2 at = gl_FragCoord.xy - uView.xy;
  float depth = texelFetch(uDepth, ivec2(at), 0).r;
  vec4 point = uInvViewProj * vec4(at * uView.zw - 1.0, depth * 2.0 - 1.0, 1.0);
  vec3 world = point.xyz / point.w;
  vec2 across = (world.xz - vCaster.xy) / vCaster.z;
  float inside = max(1.0 - dot(across, across), 0.0);
  float rise = vCaster.w - world.y;
  float fade = clamp(1.0 - rise / FADE_HEIGHT, 0.0, 1.0) * step(-REACH_UP, rise);
  float fog = clamp((length(uEye - world) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  fragColor = vec4(vec3(1.0 - DARKNESS * inside * fade * (1.0 - fog)), 1.0);
}
)";

// The pixels of the view (x0, y0, x1, y1) that a caster's box may cover:
// all of it when the box reaches behind the eye; x1 <= x0 when none.
glm::ivec4 BoxPixels(const glm::vec4& caster, const glm::mat4& viewProj, int w, int h) {
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec4 world(
        caster.x + ((corner & 1) ? caster.z : -caster.z),
        caster.w + ((corner & 2) ? csBlobShadowDecals::kReachUp : -csBlobShadowDecals::kFadeHeight),
        caster.y + ((corner & 4) ? caster.z : -caster.z), 1.0f);
    const glm::vec4 clip = viewProj * world;
    if (clip.w < 1e-3f) return {0, 0, w, h};
    const glm::vec2 at = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(w, h);
    lo = glm::min(lo, at);
    hi = glm::max(hi, at);
  }
  return {std::clamp(static_cast<int>(std::floor(lo.x)) - 1, 0, w),
          std::clamp(static_cast<int>(std::floor(lo.y)) - 1, 0, h),
          std::clamp(static_cast<int>(std::ceil(hi.x)) + 1, 0, w),
          std::clamp(static_cast<int>(std::ceil(hi.y)) + 1, 0, h)};
}

// Whether the eye is in a caster's box, or so near that the near plane
// cuts it.
bool AroundEye(const glm::vec4& caster, const glm::vec3& eye) {
  constexpr float kMargin = 0.5f;
  const float reach = caster.z + kMargin;
  return std::fabs(eye.x - caster.x) < reach && std::fabs(eye.z - caster.y) < reach &&
         eye.y > caster.w - csBlobShadowDecals::kFadeHeight - kMargin &&
         eye.y < caster.w + csBlobShadowDecals::kReachUp + kMargin;
}

}  // namespace

bool csBlobShadowDecals::Ensure(std::string& error) {
  if (vao) return true;
  if (failed) {
    error = "the shadow pass did not build";
    return false;
  }
  const std::string prelude = "#version 330 core\n#define FADE_HEIGHT " +
                              std::to_string(kFadeHeight) + "\n#define REACH_UP " +
                              std::to_string(kReachUp) + "\n#define DARKNESS " +
                              std::to_string(kDarkness) + "\n";
  if (!program.Build("blob shadows", kVertexShader, kFragmentShader, error, prelude)) {
    failed = true;
    return false;
  }
  viewProjUniform = program.Uniform("uViewProj");
  invViewProjUniform = program.Uniform("uInvViewProj");
  viewUniform = program.Uniform("uView");
  eyeUniform = program.Uniform("uEye");
  fogUniform = program.Uniform("uFogRange");
  glUseProgram(program.Id());
  glUniform1i(program.Uniform("uDepth"), 0);

  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &boxVbo);
  glGenBuffers(1, &casterVbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, boxVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(kBoxCorners), kBoxCorners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  // One box per caster, drawn in one call.
  glBindBuffer(GL_ARRAY_BUFFER, casterVbo);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
  glVertexAttribDivisor(1, 1);
  glBindVertexArray(0);
  return true;
}

bool csBlobShadowDecals::CopyDepth(const std::vector<glm::vec4>& casters, const View& view) {
  if (depthW != view.w || depthH != view.h) {
    if (depthFbo) glDeleteFramebuffers(1, &depthFbo);
    if (depthTexture) glDeleteTextures(1, &depthTexture);
    glGenTextures(1, &depthTexture);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, view.w, view.h, 0, GL_DEPTH_STENCIL,
                 GL_UNSIGNED_INT_24_8, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &depthFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, depthFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthTexture,
                           0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    depthW = view.w;
    depthH = view.h;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      depthCopyFails = true;
      return false;
    }
  }
  // Whether this driver copies the scene's depth (the window's may be
  // packed differently) is learnt at the first copy.
  if (!depthCopyWorks)
    while (glGetError() != GL_NO_ERROR) {
    }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, view.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthFbo);
  glDisable(GL_SCISSOR_TEST);
  // Only what the boxes cover: a software rasteriser copies depth a pixel
  // at a time.
  for (const glm::vec4& caster : casters) {
    const glm::ivec4 r = BoxPixels(caster, view.viewProj, view.w, view.h);
    if (r.z <= r.x || r.w <= r.y) continue;
    glBlitFramebuffer(view.x + r.x, view.y + r.y, view.x + r.z, view.y + r.w, r.x, r.y, r.z, r.w,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  if (!depthCopyWorks) {
    if (glGetError() != GL_NO_ERROR) {
      depthCopyFails = true;
      return false;
    }
    depthCopyWorks = true;
  }
  return true;
}

bool csBlobShadowDecals::Draw(const std::vector<glm::vec4>& casters, const View& view,
                              std::string& error) {
  if (casters.empty()) return true;
  if (!Ensure(error)) return false;
  const bool copied = !depthCopyFails && CopyDepth(casters, view);
  glBindFramebuffer(GL_FRAMEBUFFER, view.fbo);
  glViewport(view.x, view.y, view.w, view.h);
  if (!copied) return true;

  glUseProgram(program.Id());
  glUniformMatrix4fv(viewProjUniform, 1, GL_FALSE, glm::value_ptr(view.viewProj));
  const glm::mat4 inverse = glm::inverse(view.viewProj);
  glUniformMatrix4fv(invViewProjUniform, 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform4f(viewUniform, static_cast<float>(view.x), static_cast<float>(view.y), 2.0f / view.w,
              2.0f / view.h);
  glUniform3f(eyeUniform, view.eye.x, view.eye.y, view.eye.z);
  glUniform2f(fogUniform, view.fogRange.x, view.fogRange.y);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, depthTexture);

  // Boxes seen from outside first, then any around the eye.
  ordered.clear();
  for (const glm::vec4& c : casters)
    if (!AroundEye(c, view.eye)) ordered.push_back(c);
  const auto outside = static_cast<GLsizei>(ordered.size());
  for (const glm::vec4& c : casters)
    if (AroundEye(c, view.eye)) ordered.push_back(c);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, casterVbo);
  const auto bytes = static_cast<GLsizeiptr>(ordered.size() * sizeof(glm::vec4));
  if (ordered.size() > casterCapacity) {
    glBufferData(GL_ARRAY_BUFFER, bytes, ordered.data(), GL_STREAM_DRAW);
    casterCapacity = ordered.size();
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, ordered.data());
  }

  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_NOTEQUAL, kNoShadowStencil, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
  // A box's near faces: the depth test drops at once the pixels whose
  // surface lies in front of the box, most of what a box reaching below the
  // ground covers.
  glCullFace(GL_BACK);
  glDepthFunc(GL_LEQUAL);
  if (outside > 0) glDrawArraysInstanced(GL_TRIANGLES, 0, kBoxVertices, outside);
  // A box around the eye has its near faces cut away: its far faces cover
  // the view instead, and only surfaces in front of them can be inside.
  if (ordered.size() > static_cast<size_t>(outside)) {
    glCullFace(GL_FRONT);
    glDepthFunc(GL_GEQUAL);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4),
                          reinterpret_cast<void*>(outside * sizeof(glm::vec4)));
    glDrawArraysInstanced(GL_TRIANGLES, 0, kBoxVertices,
                          static_cast<GLsizei>(ordered.size()) - outside);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
  }

  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glCullFace(GL_BACK);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  return true;
}

void csBlobShadowDecals::Release() {
  program.Destroy();
  if (vao) glDeleteVertexArrays(1, &vao);
  if (boxVbo) glDeleteBuffers(1, &boxVbo);
  if (casterVbo) glDeleteBuffers(1, &casterVbo);
  if (depthFbo) glDeleteFramebuffers(1, &depthFbo);
  if (depthTexture) glDeleteTextures(1, &depthTexture);
  vao = boxVbo = casterVbo = depthFbo = depthTexture = 0;
  casterCapacity = 0;
  depthW = depthH = 0;
  failed = depthCopyFails = depthCopyWorks = false;
}
