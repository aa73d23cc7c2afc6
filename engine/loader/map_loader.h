// The map loader: reads one XML world file into the engine (see
// data/README.maps.md for the format).
#pragma once

#include "engine/api/loader.h"
#include "engine/api/objreg.h"

struct iRegion;

// Loads `vfsPath` into `region` with the engine, VFS and image reader of
// `reg`. Problems are reported under "crystalspace.maploader" with the file
// and line; the faulty element is skipped. False only when the file cannot
// be read or parsed at all. `others` reads what the engine does not.
bool csLoadMapFile(iObjectRegistry* reg, const char* vfsPath, iRegion* region,
                   iMapElementHandler* others);
