// The ant: the giant acid-spitting ant the player fights, about 1 unit long and 0.5
// high, six-legged, dark and glossy with acid-green markings.
#pragma once

#include "character_def.h"

namespace model {

CharacterDef makeAnt();

// The parts of the recipe, one file each.
SkeletonDef antSkeleton();
void paintAnt(TextureAtlas& atlas);
MeshData buildAntBody(const SkeletonDef& skeleton, const TextureAtlas& atlas);
std::vector<AnimationDef> antAnimations(const SkeletonDef& skeleton);

}  // namespace model
