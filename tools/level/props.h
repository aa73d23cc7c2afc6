// The props of the maps, built in code: rocks, trees, pillars, crystals and
// the sea. Each is a list of parts in its own coordinates, standing on
// y = 0 (the sea lies in it), about 1 to 6 units tall.
#pragma once

#include <cstdint>
#include <vector>

#include "gltf_out.h"

// A lumpy boulder about 2 units across; `seed` varies its shape.
std::vector<PropPart> MakeRock(uint32_t seed);
// A fir: a trunk and three stacked cones, about 6 units tall.
std::vector<PropPart> MakeFir(uint32_t seed);
// A round-crowned broadleaf tree, about 5 units tall.
std::vector<PropPart> MakeBroadleaf(uint32_t seed);
// A fluted stone column, 6 units tall; `broken` snaps it off at a slant.
std::vector<PropPart> MakePillar(bool broken, uint32_t seed);
// A cluster of glowing crystals in `color`, about 3 units tall.
std::vector<PropPart> MakeCrystals(const csColor& color, uint32_t seed);
// A square of sea, `half` units each way, in its own see-through material.
std::vector<PropPart> MakeSea(float half);
