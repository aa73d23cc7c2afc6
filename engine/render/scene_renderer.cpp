/*
 * Runs one frame of the 3D scene. Draw drops stale GPU data, has FillView work out the camera's
 * values, lets Collect fill the lists of pieces from them, and then runs the passes between
 * target.Begin and target.End. These stages communicate through the one view member, so their
 * order matters.
 */
#include "engine/render/scene_renderer.h"

#include <algorithm>

#include "engine/render/projection.h"
#include "engine/render/scene_passes.h"
#include "engine/render/shadow_pass.h"

namespace kr = kelvox::render;

void csSceneRenderer::Release() {
  target.Release();
  meshes.Release();
  skins.Release();
  surfaces.Release();
  sky.Release();
  particleLayer.Release();
  shadows.Release();
}

void csSceneRenderer::FillView(iCamera* camera, iSector* sector, const csRect& viewport,
                               int surfaceW, int surfaceH, float scale) {
  const int w = viewport.xmax - viewport.xmin, h = viewport.ymax - viewport.ymin;
  view.sector = sector;
  view.settings = settings;
  const csReversibleTransform& eyeTransform = camera->GetTransform();
  view.proj = csProjectionMatrix(camera->GetFOV(), static_cast<float>(w) / h, camera->GetNearClip(),
                                 camera->GetFarClip());
  view.view = csViewMatrix(eyeTransform);
  view.viewProj = view.proj * view.view;
  view.scaleX = view.proj[0][0];
  view.scaleY = view.proj[1][1];
  // Pixels covered by one unit at distance 1: with a 90 degree field of view, 600 rows and full
  // scale, 1 x 0.5 x 600 = 300. PixelRadius divides this by distance.
  view.pixelsPerUnit = view.scaleY * 0.5f * static_cast<float>(h) * std::min(scale, 1.0f);
  view.nearClip = camera->GetNearClip();
  view.eye = eyeTransform.GetOrigin();
  view.right = eyeTransform.GetThis2Other() * csVector3(1, 0, 0);
  view.up = eyeTransform.GetThis2Other() * csVector3(0, 1, 0);
  view.forward = eyeTransform.GetThis2Other() * csVector3(0, 0, -1);
  view.viewport = viewport;
  view.surfaceW = surfaceW;
  view.surfaceH = surfaceH;
  view.viewW = w;
  view.viewH = h;
  // With 600 rows and ymax 200, the viewport's lowest row is GL row 400.
  view.glY = surfaceH - viewport.ymax;  // GL counts rows from the bottom
}

bool csSceneRenderer::Draw(iCamera* camera, const csRect& viewport, int surfaceW, int surfaceH,
                           float scale, csTicks now, csTextureCache& textures,
                           bool windowDepthCleared, std::string& error) {
  if (!camera) return false;
  iSector* sector = camera->GetSector();
  // An empty viewport counts as success; leaving here also keeps FillView from dividing by a zero
  // height.
  if (!sector || viewport.xmax <= viewport.xmin || viewport.ymax <= viewport.ymin) return true;
  ++view.frame;
  // What died since the last frame gives its GL objects back.
  meshes.Prune();
  skins.Prune();
  surfaces.DropVariantsOfGoneWorlds();

  FillView(camera, sector, viewport, surfaceW, surfaceH, scale);
  // Comes after the pruning, since the items it queues hold pointers to cached pieces.
  Collect(csFrustum(view.viewProj), now);
  target.Begin(view, scale, windowDepthCleared);
  bool ok = kr::DrawOpaquePass(view, surfaces, textures, error);
  if (ok) ok = kr::DrawShadowPass(view, shadows, error);
  if (ok) ok = kr::DrawSkyPass(view, sky, textures, error);
  if (ok) ok = kr::DrawBlendedPass(view, surfaces, particleLayer, textures, error);
  // Runs even after a failed pass, which skips the passes behind it.
  target.End(view, ok, error);
  view.sector = nullptr;
  return ok;
}
