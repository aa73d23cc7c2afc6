// Makes the game's maps and everything they use: terrain height and colour
// maps, tileable textures and prop models, written under the level
// directory of the data set. The same run always writes the same files.
//
//   make_levels [LEVEL_DIR [FRAGMENT_DIR]]
//
// LEVEL_DIR defaults to data/level of the source tree, FRAGMENT_DIR (where
// the entity fragments pasted into the maps live) to tools/level.
#include <cstdio>
#include <string>

#include "assets.h"
#include "menu_map.h"
#include "world_map.h"

int main(int argc, char** argv) {
  std::string levelDir = argc > 1 ? argv[1] : KELVOX_SOURCE_DIR "/data/level";
  std::string fragmentDir = argc > 2 ? argv[2] : KELVOX_SOURCE_DIR "/tools/level";
  std::string error;
  if (!MakeSharedAssets(levelDir, error) || !MakeMenuMap(levelDir, fragmentDir, error) ||
      !MakeWorldMap(levelDir, fragmentDir, error)) {
    std::fprintf(stderr, "make_levels: %s\n", error.c_str());
    return 1;
  }
  std::printf("make_levels: wrote the maps to %s\n", levelDir.c_str());
  return 0;
}
