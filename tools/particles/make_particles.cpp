// Writes the game's particle files and their textures:
//
//   make_particles DIR      (the data set's model directory: data/model)
//
// DIR/fire, explosion, bigexplosion, acid and DIR/particles/*.png. Every
// file is read back with the engine's own reader, which must have nothing
// to say about it.
#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/scene/particle_reader.h"
#include "particle_systems.h"
#include "particle_textures.h"

namespace {

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_particles DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir / "particles", ec);
  if (ec) {
    std::fprintf(stderr, "make_particles: cannot make %s: %s\n", (dir / "particles").c_str(),
                 ec.message().c_str());
    return 1;
  }
  for (const ParticleTexture& t : MakeParticleTextures()) {
    const std::filesystem::path path = dir / t.file;
    if (!stbi_write_png(path.c_str(), t.side, t.side, 4, t.rgba.data(), t.side * 4)) {
      std::fprintf(stderr, "make_particles: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  for (const ParticleFileDef& def : GameParticleFiles()) {
    const std::string text = ParticleFileText(def);
    const std::filesystem::path path = dir / def.file;
    if (!WriteText(path, text)) {
      std::fprintf(stderr, "make_particles: cannot write %s\n", path.c_str());
      return 1;
    }
    std::vector<csParticleDef> defs;
    std::vector<csParticleMessage> messages;
    bool ok = csReadParticleFile(text, "/this/model/" + def.file, defs, messages);
    for (const csParticleMessage& m : messages) std::fprintf(stderr, "%s\n", m.text.c_str());
    if (!ok || !messages.empty() || defs.size() != def.systems.size()) {
      std::fprintf(stderr, "make_particles: %s does not read back cleanly\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
