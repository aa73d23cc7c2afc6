// Kelvox, the player: a small armoured explorer, about 1.2 units tall.
#pragma once

#include "character_def.h"

namespace model {

CharacterDef makeKelvox();

// The parts of the recipe, one file each.
SkeletonDef kelvoxSkeleton();
void paintKelvox(TextureAtlas& atlas);
MeshData buildKelvoxBody(const SkeletonDef& skeleton, const TextureAtlas& atlas);
std::vector<AnimationDef> kelvoxAnimations();

}  // namespace model
