#include "engine/render/blob_shadows.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <utility>

#include "engine/render/projection.h"

namespace {

constexpr float kDarkness = 0.6f;  // of the light taken under the middle of a disc

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  gl_Position = uViewProj * world;
}
)";

// The light left: darkest in the middle of the disc, fading as the feet
// rise above the surface and into the fog. Multiplied onto the picture by
// the blending.
constexpr const char* kFragmentShader = R"(
in vec3 vWorld;
uniform vec4 uCaster;  // centre x, z, radius, feet height
uniform vec3 uEye;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  vec2 across = (vWorld.xz - uCaster.xy) / uCaster.z;
  float inside = max(1.0 - dot(across, across), 0.0);
  float rise = uCaster.w - vWorld.y;
  float fade = clamp(1.0 - rise / FADE_HEIGHT, 0.0, 1.0) * step(-REACH_UP, rise);
  float fog = clamp((length(uEye - vWorld) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  fragColor = vec4(vec3(1.0 - DARKNESS * inside * fade * (1.0 - fog)), 1.0);
}
)";

// The pixels of the view (x0, y0, x1, y1) where a caster's shadow may fall:
// those of the box from the faintest reach below its feet to the reach
// above, all of the view when the box reaches behind the eye.
glm::ivec4 ShadowPixels(const glm::vec4& caster, const glm::mat4& viewProj, int w, int h) {
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec4 world(
        caster.x + ((corner & 1) ? caster.z : -caster.z),
        caster.w + ((corner & 2) ? csBlobShadows::kReachUp : -csBlobShadows::kFadeHeight),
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

// The first and last of `count` slots, each `size` long from `start`, that
// [centre - radius, centre + radius] reaches; first > last when none.
std::pair<int, int> Touched(float centre, float radius, float start, float size, int count) {
  return {std::max(static_cast<int>(std::floor((centre - radius - start) / size)), 0),
          std::min(static_cast<int>(std::floor((centre + radius - start) / size)), count - 1)};
}

}  // namespace

bool csBlobShadows::Begin(const View& frameView, std::string& error) {
  if (failed) {
    error = "the shadow pass did not build";
    return false;
  }
  if (!program.Id()) {
    const std::string prelude = "#version 330 core\n#define FADE_HEIGHT " +
                                std::to_string(kFadeHeight) + "\n#define REACH_UP " +
                                std::to_string(kReachUp) + "\n#define DARKNESS " +
                                std::to_string(kDarkness) + "\n";
    if (!program.Build("blob shadows", kVertexShader, kFragmentShader, error, prelude)) {
      failed = true;
      return false;
    }
    modelUniform = program.Uniform("uModel");
    viewProjUniform = program.Uniform("uViewProj");
    casterUniform = program.Uniform("uCaster");
    eyeUniform = program.Uniform("uEye");
    fogUniform = program.Uniform("uFogRange");
  }
  view = frameView;
  boundPiece = nullptr;
  boundModel = nullptr;
  glUseProgram(program.Id());
  glUniformMatrix4fv(viewProjUniform, 1, GL_FALSE, glm::value_ptr(view.viewProj));
  glUniform3f(eyeUniform, view.eye.x, view.eye.y, view.eye.z);
  glUniform2f(fogUniform, view.fogRange.x, view.fogRange.y);
  // Over the ground already drawn, pulled a little toward the eye so the
  // same triangles pass the depth test; the picture is multiplied.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -1.0f);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
  glEnable(GL_SCISSOR_TEST);
  return true;
}

void csBlobShadows::Shade(const csGpuPiece& piece, const csReversibleTransform& model,
                          const glm::vec4& caster) {
  const csGridRows& rows = piece.rows;
  if (rows.count <= 0 || !(rows.depth > 0)) return;
  // The rows and cells the disc touches, in the piece's own coordinates.
  const csVector3 local = model.Other2This(csVector3(caster.x, caster.w, caster.y));
  const auto [first, last] = Touched(local.z, caster.z, rows.startZ, rows.depth, rows.count);
  const int cells = rows.indicesPerRow / 6;
  const auto [firstCell, lastCell] =
      rows.width > 0 ? Touched(local.x, caster.z, rows.startX, rows.width, cells)
                     : std::pair(0, cells - 1);
  if (first > last || firstCell > lastCell) return;
  const glm::ivec4 r = ShadowPixels(caster, view.viewProj, view.w, view.h);
  if (r.z <= r.x || r.w <= r.y) return;
  glScissor(view.x + r.x, view.y + r.y, r.z - r.x, r.w - r.y);
  if (&model != boundModel) {
    boundModel = &model;
    glUniformMatrix4fv(modelUniform, 1, GL_FALSE, glm::value_ptr(csModelMatrix(model)));
  }
  if (&piece != boundPiece) {
    boundPiece = &piece;
    glBindVertexArray(piece.vao);
  }
  glUniform4f(casterUniform, caster.x, caster.y, caster.z, caster.w);
  // Whole rows are one run of indices; part of each row, one run a row.
  // Every triangle drawn, even one the scissor throws away, goes through
  // the vertex stage and triangle set-up of a software rasteriser.
  const int span = (lastCell - firstCell + 1) * 6;
  const bool wholeRows = span == rows.indicesPerRow;
  const int runs = wholeRows ? 1 : last - first + 1;
  const int runLength = wholeRows ? (last - first + 1) * rows.indicesPerRow : span;
  for (int k = 0; k < runs; ++k) {
    const auto offset =
        (static_cast<size_t>(first + k) * rows.indicesPerRow + static_cast<size_t>(firstCell) * 6) *
        sizeof(uint32_t);
    glDrawElements(GL_TRIANGLES, runLength, GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
  }
}

void csBlobShadows::End() {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

void csBlobShadows::Release() {
  program.Destroy();
  failed = false;
}
