// The mipmap levels of a texture, made on the CPU. Asking GL to make them
// (glGenerateMipmap) draws each level from the one above; on a software
// rasteriser that also makes the frame's drawing so far finish first, so a
// texture first shown in the middle of a frame stalled it for tens of
// milliseconds. Averaging 2x2 blocks here costs about a millisecond for a
// 512x512 picture. Engine-internal.
#pragma once

#include <cstdint>
#include <vector>

// The level below a `width` x `height` RGBA picture: half as wide and as
// high, rounded down but at least 1, each texel the rounded mean of the
// texels it covers (a 2x2 block; 2x1 or 1x2 where a side is already 1; an
// odd last row or column is left out, as a box filter does). `below` is
// replaced.
void csHalveRGBA(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& below);

// Uploads `rgba` as level 0 of the texture bound to GL_TEXTURE_2D and every
// level below it down to 1x1. `scratch` holds the levels while they are
// made; pass the same one again to keep its memory.
void csUploadMipChain(const uint8_t* rgba, int width, int height,
                      std::vector<uint8_t> (&scratch)[2]);
