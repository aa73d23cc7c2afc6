// The forward renderer of the 3D scene: the meshes of the camera's sector
// lit by the ambient light, the sun and the nearest point lights, textured
// and fogged; opaque ones front to back, then the sky where nothing was
// drawn (sky_renderer.h), then blended ones back to front. A frame is a
// FrameView filled once (frame_view.h), a FrameTarget that picks and clears
// where it is drawn and copies it to the window, and the passes between
// (scene_passes.h, shadow_pass.h). Needs a current GL 3.3 core context while
// drawing; Release drops every GL object and must run while the context
// still lives.
#pragma once

#include <string>

#include "engine/api/clock.h"
#include "engine/api/graphics.h"
#include "engine/api/view.h"
#include "engine/render/billboard_order.h"
#include "engine/render/blob_shadows.h"
#include "engine/render/frame_target.h"
#include "engine/render/frame_view.h"
#include "engine/render/frustum.h"
#include "engine/render/gpu_cache.h"
#include "engine/render/particle_layer.h"
#include "engine/render/render_settings.h"
#include "engine/render/skin_cache.h"
#include "engine/render/sky_renderer.h"
#include "engine/render/surface_drawer.h"

class csSceneRenderer {
 public:
  csSceneRenderer() = default;
  csSceneRenderer(const csSceneRenderer&) = delete;
  csSceneRenderer& operator=(const csSceneRenderer&) = delete;

  // Draws into `viewport` (pixels, top-left origin) of a surface of
  // `surfaceW` x `surfaceH`, rendering at `scale` of the viewport's pixels
  // each way and stretching the result over it. `now` goes to the meshes'
  // NextFrame. False with `error` set when a shader cannot be built (then
  // nothing is drawn). Textures come from `textures`, the canvas's.
  // `windowDepthCleared`: the window's depth and stencil were just cleared,
  // so drawing straight to it need not clear them again.
  bool Draw(iCamera* camera, const csRect& viewport, int surfaceW, int surfaceH, float scale,
            csTicks now, csTextureCache& textures, bool windowDepthCleared, std::string& error);
  void Release();

  // The switches this renderer draws with (render_settings.h).
  kelvox::render::RenderSettings& Settings() { return settings; }

 private:
  using DrawItem = kelvox::render::DrawItem;
  using LightSet = kelvox::render::LightSet;

  // The camera's part of `view`, and where the frame goes.
  void FillView(iCamera* camera, iSector* sector, const csRect& viewport, int surfaceW,
                int surfaceH, float scale);
  // Fills the view's lists: what of the sector is in `frustum`, each mesh
  // given its NextFrame at `now`.
  void Collect(const csFrustum& frustum, csTicks now);
  // Queues the pieces of a mesh (its NextFrame done) in the view's lists.
  void CollectPieces(iMeshWrapper* mesh, iMeshObject* object, const csBox3& box,
                     const csFrustum& frustum, unsigned fog);
  // Queues a skeletal mesh that the vertex shader can pose (its NextFrame
  // done); false, queueing nothing, when the mesh must go the CPU way.
  bool CollectSkinned(iMeshWrapper* mesh, iMeshObject* object, const csFrustum& frustum,
                      unsigned fog);
  // Adds the point lights that reach `worldBox` to the view's lights.
  LightSet& PickLights(const csBox3& worldBox);
  // How many pixels `worldBox` spans from its centre in this frame's view.
  float PixelRadius(const csBox3& worldBox) const;

  kelvox::render::RenderSettings settings;
  kelvox::render::FrameView view;
  kelvox::render::FrameTarget target;
  kelvox::render::SurfaceDrawer surfaces;
  csSkyRenderer sky;
  csParticleLayer particleLayer;
  csBlobShadows shadows;
  csMeshCache meshes;
  csBillboardOrder billboardOrder;
  csSkinCache skins;
};
