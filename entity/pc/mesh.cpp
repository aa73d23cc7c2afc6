#include "entity/pc/mesh.h"

// Models load once the engine has mesh factories.
bool celPcMesh::SetMesh(const char*, const char*) { return false; }
