// The game level map, "world", and its terrain images.
#pragma once

#include <string>

// Writes `levelDir`/world and its terrain textures, pasting the entities of
// `fragmentDir`/world_entities.xml. False with `error` set.
bool MakeWorldMap(const std::string& levelDir, const std::string& fragmentDir, std::string& error);
