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
