// The particle textures: soft white shapes that the particles' colours tint.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ParticleTexture {
  std::string file;  // relative to the particle files' directory
  int side = 0;
  std::vector<uint8_t> rgba;  // side * side * 4, top row first
};

// A round glow: a bright core in a wide soft halo (fire, the projectile).
ParticleTexture MakeGlow();
// A puff of smoke: a soft disc broken up by noise (explosions).
ParticleTexture MakeSmoke();
// A droplet: a fairly sharp disc, lit from the upper left (acid).
ParticleTexture MakeDroplet();

std::vector<ParticleTexture> MakeParticleTextures();
