// Tileable procedural textures shared by the maps.
#pragma once

#include <cstdint>
#include <vector>

// Grey grain around 0.5 for close-up detail on terrain (RGBA).
std::vector<uint8_t> MakeDetailTexture(int size, uint32_t seed);
// Weathered grey-brown stone (RGBA).
std::vector<uint8_t> MakeRockTexture(int size, uint32_t seed);
// Pale stone slabs in rows, for paved ground (RGBA).
std::vector<uint8_t> MakePavingTexture(int size, uint32_t seed);
