// The scene renderer's passes over a frame, in the order they run: opaque
// pieces front to back, (shadows: shadow_pass.h), the sky where nothing was
// drawn, blended pieces back to front. Each draws into the frame's target,
// bound by FrameTarget::Begin, and returns false with `error` set when a
// shader cannot be built.
#pragma once

#include <string>

#include "engine/render/frame_view.h"
#include "engine/render/gpu_cache.h"
#include "engine/render/particle_layer.h"
#include "engine/render/sky_renderer.h"
#include "engine/render/surface_drawer.h"

namespace kelvox::render {

// Sorts `view.opaque` into its drawing order and draws it.
bool DrawOpaquePass(FrameView& view, SurfaceDrawer& surfaces, csTextureCache& textures,
                    std::string& error);
// The sector's sky, when it has one.
bool DrawSkyPass(const FrameView& view, csSkyRenderer& sky, csTextureCache& textures,
                 std::string& error);
// Sorts `view.blended` back to front and draws it: into the particle layer
// when it covers enough of the screen, else straight onto the scene.
bool DrawBlendedPass(FrameView& view, SurfaceDrawer& surfaces, csParticleLayer& layer,
                     csTextureCache& textures, std::string& error);

}  // namespace kelvox::render
