// Runs of the program in tests never see the developer's own settings, nor
// change them: the configuration folder is an empty one of the test
// program's, made on first use and removed at exit.
#pragma once

#include <stdlib.h>

#include "tests/support/temp_dir.h"

inline void UseEmptyConfigFolder() {
  static TempDir folder("kelvox-config");
  setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1);
}

// Runs that are not the player's games (benchmarks, the playing bot) keep
// neither settings nor scores of the player's: both folders are empty ones
// of their own.
inline void UsePrivatePlayerFolders() {
  UseEmptyConfigFolder();
  static TempDir folder("kelvox-data");
  setenv("XDG_DATA_HOME", folder.path.c_str(), 1);
}
