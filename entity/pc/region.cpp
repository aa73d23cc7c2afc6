#include "entity/pc/region.h"

// Sectors come with the scene engine.
iSector* celPcRegion::FindSector(const char*) { return nullptr; }
