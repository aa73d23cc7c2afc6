// The start menu's map, "startmenu", and its terrain images.
#pragma once

#include <string>

// Writes `levelDir`/startmenu and its terrain textures, pasting the
// entities of `fragmentDir`/startmenu_entities.xml. False with `error` set.
bool MakeMenuMap(const std::string& levelDir, const std::string& fragmentDir, std::string& error);
