#include "engine/render/particle_layer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t kCornersPerQuad = 4;
constexpr int kLayerDivisors[2] = {2, 4};  // each way, of the two targets

constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uLayer;
out vec4 fragColor;
void main() { fragColor = texture(uLayer, vUv); }
)";

}  // namespace

float csBillboardCover(const csRenderMesh& source, const csVector3& eye, const csVector3& forward,
                       float scaleX, float scaleY, float nearClip,
                       const kelvox::render::ParticleNearFade& fade) {
  float cover = 0;
  for (size_t v = 0; v + kCornersPerQuad <= source.vertices.size(); v += kCornersPerQuad) {
    const csRenderVertex& corner = source.vertices[v];
    const float depth = csDot(corner.position - eye, forward);
    if (fade.Gone(depth)) continue;
    float x = std::fabs(corner.normal.x), y = std::fabs(corner.normal.y);
    const float reach = std::max(x, y);
    if (depth <= nearClip) {
      // Behind the eye it covers nothing; between the eye and the near
      // plane, cut by that plane, it may cover all.
      if (depth > -reach) cover += 1;
      continue;
    }
    // The corner's reach along the view's axes, bounded as the vertex
    // shader bounds it (by the corner's distance from the centre).
    const float most = fade.MaxCornerReach(scaleY) * depth;
    const float length = std::sqrt(x * x + y * y);
    if (length > most) {
      x *= most / length;
      y *= most / length;
    }
    const float wide = std::min(x * scaleX / depth, 1.0f);
    const float high = std::min(y * scaleY / depth, 1.0f);
    cover += wide * high;
  }
  return cover;
}

bool csParticleLayer::Begin(GLuint sceneFbo, int x, int y, int w, int h, float cover) {
  if (depthCopyFails || programFailed) return false;
  const int size = cover >= kQuarterFromCover ? 1 : 0;
  const int layerW = std::max(1, w / kLayerDivisors[size]);
  const int layerH = std::max(1, h / kLayerDivisors[size]);
  current = &targets[size];
  if (!current->Ensure(layerW, layerH)) {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    return false;
  }
  // Whether this driver copies the scene's depth is learnt at the first
  // copy; later frames do not ask again.
  if (!depthCopyWorks)
    while (glGetError() != GL_NO_ERROR) {
    }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, current->fbo);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(x, y, x + w, y + h, 0, 0, layerW, layerH, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  if (!depthCopyWorks) {
    if (glGetError() != GL_NO_ERROR) {
      depthCopyFails = true;
      glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
      return false;
    }
    depthCopyWorks = true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, current->fbo);
  glViewport(0, 0, layerW, layerH);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);  // nothing added, all of the scene shows
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

bool csParticleLayer::Compose(GLuint sceneFbo, int x, int y, int w, int h, std::string& error) {
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glViewport(x, y, w, h);
  if (!program.Id()) {
    if (programFailed ||
        !program.Build("particle layer", kFullViewVertexShader, kFragmentShader, error)) {
      programFailed = true;
      return false;
    }
    layerUniform = program.Uniform("uLayer");
    glGenVertexArrays(1, &vao);
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // scene * alpha + colour; the scene's own alpha stays as it was.
  glBlendFuncSeparate(GL_ONE, GL_SRC_ALPHA, GL_ZERO, GL_ONE);
  glUseProgram(program.Id());
  glUniform1i(layerUniform, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, current->color);
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
  return true;
}

void csParticleLayer::Release() {
  for (csRenderTarget& t : targets) t.Release();
  current = nullptr;
  program.Destroy();
  if (vao) glDeleteVertexArrays(1, &vao);
  vao = 0;
  programFailed = depthCopyFails = depthCopyWorks = false;
}
