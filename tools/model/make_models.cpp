// make_models OUTPUT_DIR: writes every generated character of the game as a Cal3D
// model (see data/README.model.md). Output is deterministic.
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

#include "ant.h"
#include "cal3d_export.h"
#include "kelvox.h"

namespace {

// One entry per character; a new one needs only its recipe function here.
const std::vector<std::function<model::CharacterDef()>> kCharacters = {model::makeKelvox,
                                                                       model::makeAnt};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    for (const auto& make : kCharacters) {
      const model::CharacterDef character = make();
      model::exportCharacter(character, argv[1]);
      std::printf("%s: %zu bones, %zu vertices, %zu triangles, %zu animations\n",
                  character.name.c_str(), character.skeleton.bones().size(),
                  character.mesh.vertices.size(), character.mesh.triangles.size(),
                  character.animations.size());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_models: %s\n", e.what());
    return 1;
  }
  return 0;
}
