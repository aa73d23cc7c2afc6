/*
 * Copies the scene texture to the bound framebuffer with one full-screen triangle, blending pixels
 * along edges of brightness and leaving flat areas as they are. The program and vertex array are
 * made at the first draw and kept until release. Each draw leaves blending, depth testing and
 * culling off, so later passes have to turn on what they need.
 */
#include "engine/render/edge_smoother.h"

#include "engine/render/render_target.h"

namespace {

// Each pixel compares its brightness with its four diagonal neighbours.
// Where they hardly differ (most of the picture) it is copied; across an
// edge it is blended along the edge's direction, by up to kSpanMax texels.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
const float kEdgeMin = 1.0 / 24.0;   // contrast below this is no edge
const float kEdgeShare = 1.0 / 8.0;  // nor below this share of the brightest
const float kReduceMul = 1.0 / 8.0;
const float kReduceMin = 1.0 / 128.0;
const float kSpanMax = 8.0;
void main() {
  vec3 m = texture(uScene, vUv).rgb;
  float lumaM = dot(m, kLuma);
  float nw = dot(texture(uScene, vUv + vec2(-1.0, -1.0) * uTexel).rgb, kLuma);
  float ne = dot(texture(uScene, vUv + vec2(1.0, -1.0) * uTexel).rgb, kLuma);
  float sw = dot(texture(uScene, vUv + vec2(-1.0, 1.0) * uTexel).rgb, kLuma);
  float se = dot(texture(uScene, vUv + vec2(1.0, 1.0) * uTexel).rgb, kLuma);
  float lo = min(lumaM, min(min(nw, ne), min(sw, se)));
  float hi = max(lumaM, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(kEdgeMin, hi * kEdgeShare)) {
    fragColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.25 * kReduceMul, kReduceMin);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-kSpanMax), vec2(kSpanMax)) * uTexel;
  vec3 a = 0.5 * (texture(uScene, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                  texture(uScene, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb +
                             texture(uScene, vUv + dir * 0.5).rgb);
  float lumaB = dot(b, kLuma);
  fragColor = vec4((lumaB < lo || lumaB > hi) ? a : b, 1.0);
}
)";

}  // namespace

bool csEdgeSmoother::Draw(GLuint texture, int texW, int texH, std::string& error) {
  // A failed build is not repeated; error is left untouched here, so a caller that looks for text
  // in it sees the failure once.
  if (failed) return false;
  if (!ready) {
    if (!program.Build("edge smoothing", kFullViewVertexShader, kFragmentShader, error)) {
      failed = true;
      return false;
    }
    texelUniform = program.Uniform("uTexel");
    sceneUniform = program.Uniform("uScene");
    // The core profile needs a vertex array bound to draw, even one with no attributes set up.
    glGenVertexArrays(1, &vao);
    ready = true;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(program.Id());
  // The step is one texel of the source, not of the viewport: a scene 800 wide gives 0.00125.
  glUniform2f(texelUniform, 1.0f / texW, 1.0f / texH);
  glUniform1i(sceneUniform, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // Put back because glClear leaves the depth alone while the mask is off.
  glDepthMask(GL_TRUE);
  return true;
}

void csEdgeSmoother::Release() {
  program.Destroy();
  if (vao) glDeleteVertexArrays(1, &vao);
  vao = 0;
  // Clearing failed as well lets the next Draw try the build again, in a new context if need be.
  ready = failed = false;
}
