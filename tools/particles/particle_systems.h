// The game's particle systems as the generator writes them: one particle
// file per effect, named as the game asks for it.
#pragma once

#include <string>
#include <vector>

struct SizeKey {
  float at, value;
};
struct ColorKey {
  float at, r, g, b, a;
};

// One <system> of a particle file (data/README.particles.md).
struct SystemDef {
  std::string name;
  int maxParticles;
  std::string texture;
  std::string blend;  // "additive" or "alpha"
  std::string shape;  // "point", "sphere" or "box"
  float radius;
  int burst;
  float rate, duration;
  float lifeMin, lifeMax;
  float speedMin, speedMax;
  float spread;
  float spinMin, spinMax;
  float sizeVariation;
  float gravityY;
  float drag;
  std::vector<SizeKey> sizes;
  std::vector<ColorKey> colors;
};

struct ParticleFileDef {
  std::string file;   // the file's name in data/model, without extension
  std::string about;  // a line saying what it is for
  std::vector<SystemDef> systems;
};

std::vector<ParticleFileDef> GameParticleFiles();
// The XML text of one file.
std::string ParticleFileText(const ParticleFileDef& def);
