// Reads the text of a particle file (data/README.particles.md) into factory
// definitions, without touching the file system: the loader and the fuzz
// target share it. Engine-internal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/particle_def.h"

struct csParticleMessage {
  int severity;      // CS_REPORTER_SEVERITY_ERROR or _WARNING
  std::string text;  // "path:line: what is wrong"
};

// Fills `defs` with the systems `text` defines; `path` is the file's VFS
// path, for messages and for resolving texture names against its
// directory. A system with an error is left out (the others stay); a value
// outside its range is clamped with a warning. False when the file as a
// whole is refused: not well-formed XML, a root other than <particles>, or
// no usable system.
bool csReadParticleFile(std::string_view text, const std::string& path,
                        std::vector<csParticleDef>& defs, std::vector<csParticleMessage>& messages);
