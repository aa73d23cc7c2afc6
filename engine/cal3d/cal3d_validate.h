// Checks of loaded Cal3D core data before it is used: indices in range,
// numbers finite, a bone tree without loops. Cal3D trusts its files; a
// broken file must fail to load here rather than crash in skinning.
#pragma once

#include <string>
#include <vector>

class CalCoreSkeleton;
class CalCoreMesh;
class CalCoreAnimation;

// The bones of a skeleton as Cal3D links them, by id: each one's parent (-1
// for a root) and children.
struct csCal3DBoneTree {
  std::vector<int> parents;
  std::vector<std::vector<int>> children;
};

// Each returns false with `why` describing the first problem found.
//
// The tree check runs before Cal3D reads a skeleton as well as after: Cal3D
// works out the pose by recursion from the roots down, each bone's children
// in turn, so a bone it cannot find, a loop or a very deep chain would crash
// it.
bool csValidateCal3DBoneTree(const csCal3DBoneTree& tree, std::string& why);
bool csValidateCal3DSkeleton(CalCoreSkeleton* skeleton, std::string& why);
bool csValidateCal3DMesh(CalCoreMesh* mesh, int boneCount, std::string& why);
bool csValidateCal3DAnimation(CalCoreAnimation* animation, int boneCount, std::string& why);
