// Key names shared by scripts and command bindings: "up", "down", "left",
// "right", "escape", "return", "space", "tab", "f1".."f12", letters, digits.
#pragma once

#include <string>

// The raw key code of a key name, or 0 when the name is unknown.
int csKeyCodeFromName(const std::string& name);
// The key name of a raw key code, or "" when it has none.
std::string csKeyNameFromCode(int rawCode);
