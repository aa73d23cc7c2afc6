#include "engine/render/frame_target.h"

#include <algorithm>
#include <cmath>

namespace kelvox::render {

void FrameTarget::Begin(FrameView& view, float scale, bool windowDepthCleared) {
  const int w = view.viewW, h = view.viewH;
  view.drawW = w;
  view.drawH = h;
  if (scale < 1.0f) {
    view.drawW = std::max(1, static_cast<int>(std::lround(w * scale)));
    view.drawH = std::max(1, static_cast<int>(std::lround(h * scale)));
  }
  view.offScreen =
      (scale < 1.0f || view.settings.smoothEdges) && target.Ensure(view.drawW, view.drawH);
  if (view.offScreen) {
    view.fbo = target.fbo;
    view.area = {0, 0, view.drawW, view.drawH};
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, view.drawW, view.drawH);
    glDisable(GL_SCISSOR_TEST);
  } else {
    view.drawW = w;
    view.drawH = h;
    view.fbo = 0;
    view.area = {view.viewport.xmin, view.glY, w, h};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(view.viewport.xmin, view.glY, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.viewport.xmin, view.glY, w, h);
  }
  Clear(view, windowDepthCleared);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
}

void FrameTarget::Clear(const FrameView& view, bool windowDepthCleared) {
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  // Stencil goes with depth: one fill of the packed buffer, no masking.
  glStencilMask(0xFF);
  glClearStencil(0);
  // The window's depth may have been cleared a moment ago (a software
  // rasteriser pays for every clear in full); a target of our own never is.
  const GLbitfield depthStencil =
      windowDepthCleared && !view.offScreen ? 0 : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  const csSky& sky = view.sector->GetSky();
  if (sky.enabled && sky.texture) {
    // A textured sky covers every pixel nothing else does.
    if (depthStencil) glClear(depthStencil);
    return;
  }
  // The dome leaves what has the ground's colour alone to this clear; a
  // software rasteriser fills the colour with the depth, tile by tile.
  const csFog& fog = view.sector->GetFog();
  const csColor bg = sky.enabled ? sky.ground : fog.enabled ? fog.color : csColor();
  glClearColor(bg.red, bg.green, bg.blue, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | depthStencil);
}

void FrameTarget::End(const FrameView& view, bool& ok, std::string& error) {
  if (view.offScreen) {
    const csRect& vp = view.viewport;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(vp.xmin, view.glY, view.viewW, view.viewH);
    std::string smoothError;
    if (!view.settings.smoothEdges ||
        !edges.Draw(target.color, view.drawW, view.drawH, smoothError)) {
      // Without the smoothing pass the scene is copied as it is; the
      // failure is still reported (once, by the caller).
      if (!smoothError.empty() && ok) {
        ok = false;
        error = smoothError;
      }
      glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, view.drawW, view.drawH, vp.xmin, view.glY, vp.xmin + view.viewW,
                        view.glY + view.viewH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
  }
  RestoreState(view);
}

void FrameTarget::RestoreState(const FrameView& view) {
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  glViewport(0, 0, view.surfaceW, view.surfaceH);
}

void FrameTarget::Release() {
  target.Release();
  edges.Release();
}

}  // namespace kelvox::render
