// Mipmap levels of RGBA8 images, made on the CPU. Mesa's software
// rasteriser makes them with a blit shader that it compiles on first use,
// which cost start-up more than decoding and uploading every texture of the
// menu together; a box filter here is quicker and looks the same.
#pragma once

#include <cstdint>
#include <vector>

// The size of the level below one of `size` texels: half, rounded down,
// never less than 1 (as OpenGL sizes its levels).
int csMipSize(int size);

// The level below `width` x `height` texels of RGBA at `rgba` into `out`
// (csMipSize of each side): every texel the rounded mean of the texels it
// covers, two by two, three by two at the end of an odd row or column.
void csHalveRGBA(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out);
