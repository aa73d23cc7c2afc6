// The loader: maps into the engine, sounds into wrappers.
#pragma once

#include "engine/api/ref.h"

struct iSndSysWrapper;
struct iRegion;

// The reporter message id of every map-loading problem.
inline constexpr const char* kMapLoaderMsgId = "crystalspace.maploader";

struct iLoader : public virtual iBase {
  SCF_INTERFACE(iLoader, 2, 0, 0)
  // Loads the sound file (a VFS path) under `name` with a stream of it. The
  // wrapper is borrowed: the loader keeps it until the next sound of the same
  // name. Null when the file is missing or is not a sound.
  virtual iSndSysWrapper* LoadSoundWrapper(const char* name, const char* file, int mode3d) = 0;

  // Reads the map file at the VFS path `vfsPath` (the XML world format of
  // data/README.maps.md) and builds its sectors, meshes, lights and start
  // positions in `region` (created by the caller with iEngine::CreateRegion;
  // null puts them in no region). Problems are reported at error severity
  // under kMapLoaderMsgId, naming the file and line; the faulty object is
  // skipped and the rest is still built. False only when nothing could be
  // built: the file cannot be read, is not well-formed XML or has no <world>
  // root. Engine listeners hear RegionLoaded after every load.
  // <entity> and <behaviour> elements are left for the entity layer.
  virtual bool LoadMapFile(const char* vfsPath, iRegion* region) = 0;
};
