// Writes a character as a Cal3D model: .cfg, skeleton, mesh, material, animations and
// the texture, using Cal3D's own saver in its binary formats (quick to load).
#pragma once

#include <string>

#include "character_def.h"

namespace model {

// Throws std::runtime_error naming the file that could not be written.
void exportCharacter(const CharacterDef& character, const std::string& outputDir);

}  // namespace model
