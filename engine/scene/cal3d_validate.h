// Checks of loaded Cal3D core data before it is used: indices in range,
// numbers finite, a bone tree without loops. Cal3D trusts its files; a
// broken file must fail to load here rather than crash in skinning.
#pragma once

#include <string>

class CalCoreSkeleton;
class CalCoreMesh;
class CalCoreAnimation;

// Each returns false with `why` describing the first problem found.
bool csValidateCal3DSkeleton(CalCoreSkeleton* skeleton, std::string& why);
bool csValidateCal3DMesh(CalCoreMesh* mesh, int boneCount, std::string& why);
bool csValidateCal3DAnimation(CalCoreAnimation* animation, int boneCount, std::string& why);
