// The loader: maps into the engine, sounds into wrappers.
#pragma once

#include "engine/api/ref.h"

struct iSndSysWrapper;

struct iLoader : public virtual iBase {
  SCF_INTERFACE(iLoader, 2, 0, 0)
  // Loads the sound file (a VFS path) under `name` with a stream of it. The
  // wrapper is borrowed: the loader keeps it until the next sound of the same
  // name. Null when the file is missing or is not a sound.
  virtual iSndSysWrapper* LoadSoundWrapper(const char* name, const char* file, int mode3d) = 0;
};
