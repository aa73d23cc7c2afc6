// Smooth 2D and 3D gradient noise and its fractal sums, for heights and
// textures. Deterministic: the seed picks the pattern.
#pragma once

#include <cstdint>

// About −1..1, smooth, repeating every `period` units when period > 0.
float GradientNoise2(float x, float y, uint32_t seed, int period = 0);
float GradientNoise3(float x, float y, float z, uint32_t seed);
// Sum of `octaves` layers, each twice the frequency and `gain` the
// amplitude of the one before; normalised to about −1..1.
float Fbm2(float x, float y, int octaves, uint32_t seed, float gain = 0.5f, int period = 0);
float Fbm3(float x, float y, float z, int octaves, uint32_t seed, float gain = 0.5f);
