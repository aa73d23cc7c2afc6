#include "engine/render/scene_passes.h"

#include <algorithm>

namespace kelvox::render {

bool DrawOpaquePass(FrameView& view, SurfaceDrawer& surfaces, csTextureCache& textures,
                    std::string& error) {
  // Opaque pieces front to back, whatever their shader: near pieces fill the
  // depth buffer first and every pixel behind them is skipped before it is
  // shaded, which is what a software rasteriser pays for. A shader change
  // costs far less than shading a pixel twice. What stands on the ground
  // goes before the ground itself: a ground piece's box reaches under the
  // eye, so it would come first, and be shaded where characters and props
  // cover it.
  std::sort(view.opaque.begin(), view.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    const bool groundA = a.piece->rows.count > 0, groundB = b.piece->rows.count > 0;
    if (groundA != groundB) return groundB;
    return a.distance2 != b.distance2 ? a.distance2 < b.distance2 : a.variant < b.variant;
  });
  return surfaces.Draw(view.opaque, view, textures, false, error);
}

bool DrawSkyPass(const FrameView& view, csSkyRenderer& sky, csTextureCache& textures,
                 std::string& error) {
  const csSky& settings = view.sector->GetSky();
  if (!settings.enabled) return true;
  glm::mat4 rotation = view.view;
  rotation[3] = glm::vec4(0, 0, 0, 1);
  return sky.Draw(settings, view.sector->GetSun(), view.proj * rotation, textures, error);
}

bool DrawBlendedPass(FrameView& view, SurfaceDrawer& surfaces, csParticleLayer& layer,
                     csTextureCache& textures, std::string& error) {
  if (view.blended.empty()) return true;
  std::sort(view.blended.begin(), view.blended.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance2 > b.distance2; });
  glDepthMask(GL_FALSE);
  const FrameView::Area& a = view.area;
  const bool toLayer = view.settings.particleLayer &&
                       view.particleCover >= csParticleLayer::kWorthFromCover &&
                       layer.Begin(view.fbo, a.x, a.y, a.w, a.h, view.particleCover);
  bool ok = surfaces.Draw(view.blended, view, textures, toLayer, error);
  if (toLayer && !layer.Compose(view.fbo, a.x, a.y, a.w, a.h, error)) ok = false;
  glDepthMask(GL_TRUE);
  return ok;
}

}  // namespace kelvox::render
