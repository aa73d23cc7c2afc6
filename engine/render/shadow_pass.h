// The characters' round shadows: who casts them this frame, and the pass
// that lays them over the opaque ground just drawn (blob_shadows.h).
#pragma once

#include <string>

#include "engine/render/blob_shadows.h"
#include "engine/render/frame_view.h"

namespace kelvox::render {

// Fills `view.blobCasters` with the characters of `view.sector` nearest the
// eye, none when the frame's settings have the shadows off.
void GatherBlobCasters(FrameView& view);
// Shades the lit ground among `view.opaque` under the casters (if any), in
// `view.area`; drawing straight to the window, the viewport's scissor is
// set again after it. False with `error` when the pass cannot be built.
bool DrawShadowPass(const FrameView& view, csBlobShadows& shadows, std::string& error);
// Whether `caster`'s shadow (centre x, z, radius, feet height) may fall on
// `box`.
bool ShadowFallsOn(const glm::vec4& caster, const csBox3& box);

}  // namespace kelvox::render
