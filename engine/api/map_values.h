// Reading the values of map attributes: numbers, vectors, colours, flags
// and file references. Each reader says what is wrong in `error`.
#pragma once

#include <string>

#include "engine/api/scene.h"

namespace csMapValues {

// A finite number.
bool ParseFloat(const char* text, float& out, std::string& error);
// Three finite numbers separated by spaces and/or commas.
bool ParseVector(const char* text, csVector3& out, std::string& error);
// Three numbers (0..1 as a rule; lights may go above), or "#rrggbb".
bool ParseColor(const char* text, csColor& out, std::string& error);
// "yes"/"no", "true"/"false", "1"/"0".
bool ParseBool(const char* text, bool& out, std::string& error);
// A file named relative to the directory `dir` of the map. Refused: empty
// names, absolute paths and any ".." step (the data set cannot be left).
bool ResolveFile(const std::string& dir, const char* name, std::string& out, std::string& error);

}  // namespace csMapValues
