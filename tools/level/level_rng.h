// A small deterministic random generator: the same seed gives the same
// world on every machine and compiler (unlike the standard distributions).
#pragma once

#include <cstdint>

class LevelRng {
 public:
  explicit LevelRng(uint64_t seed) : state(seed) {}
  // splitmix64
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

 private:
  uint64_t state;
};
