/*
 * Checks the bone tree, skeleton, meshes and animations of a Cal3D model for indices out of range,
 * loops, mismatched counts and non-finite numbers. Each check stops at the first fault, describes
 * it in `why` and returns false; on success `why` is left untouched. The skeleton check copies
 * parents and children into a plain tree and has that checked before it looks at transforms. The
 * mesh and animation checks hold bone ids below the `boneCount` they are given, so it must be the
 * count of the skeleton they will be used with.
 */
#include "engine/cal3d/cal3d_validate.h"

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coresubmorphtarget.h>
#include <cal3d/coretrack.h>

#include <cmath>
#include <list>
#include <utility>
#include <vector>

namespace {

// Far deeper than any character's skeleton, and shallow enough for the
// stack of Cal3D's recursive walks down the tree.
constexpr int kMaxBoneDepth = 1024;
// How far a rotation's squared length may be from one: rounding in a file,
// not a quaternion that would scale or collapse the bone (Cal3D blends them
// as rotations, and the bounds of a pose count on it).
constexpr float kUnitTolerance = 0.01f;

// Compares the squared length, which spares a square root: 0.99 to 1.01 passes, a length of about
// 0.995 to 1.005. An all-zero quaternion is off by 1 and fails. NaN fails the comparison too, but
// callers test Finite first so that it gets its own message.
bool Unit(const CalQuaternion& q) {
  return std::fabs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1.0f) <= kUnitTolerance;
}

bool Finite(const CalVector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const CalQuaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

// `children` must have an entry for each bone in `parents`, since both are indexed by the same id.
bool csValidateCal3DBoneTree(const csCal3DBoneTree& tree, std::string& why) {
  const int count = static_cast<int>(tree.parents.size());
  if (count == 0) {
    why = "the skeleton has no bones";
    return false;
  }
  for (int id = 0; id < count; ++id) {
    int parent = tree.parents[id];
    // -1 marks a root, and there may be several. Longer loops than a bone being its own parent are
    // left to the walk below.
    if (parent < -1 || parent >= count || parent == id) {
      why = "bone " + std::to_string(id) + " has a bad parent";
      return false;
    }
  }
  for (int id = 0; id < count; ++id) {
    for (int child : tree.children[id]) {
      // Each listed child must name this bone as its parent. The opposite fault, a bone its parent
      // does not list, shows up below as a bone not visited.
      if (child < 0 || child >= count || tree.parents[child] != id) {
        why = "bone " + std::to_string(id) + " has a bad child";
        return false;
      }
    }
  }
  // Every bone must hang below exactly one root, once, not too deep:
  // walking down from the roots reaches each bone once, or the tree has a
  // loop.
  std::vector<bool> seen(count, false);
  std::vector<std::pair<int, int>> todo;  // bone, depth
  for (int id = 0; id < count; ++id)
    if (tree.parents[id] == -1) todo.push_back({id, 0});
  int visited = 0;
  // The explicit stack keeps this walk from recursing, so a very deep tree is refused without
  // using up the call stack.
  while (!todo.empty()) {
    auto [id, depth] = todo.back();
    todo.pop_back();
    // Children were matched to their parents above, so what brings a bone here again is its parent
    // listing it twice.
    if (seen[id]) {
      why = "bone " + std::to_string(id) + " is reached twice";
      return false;
    }
    // Roots have depth 0, so a bone at depth 1024 passes and one at 1025 does not.
    if (depth > kMaxBoneDepth) {
      why = "the bone tree is deeper than " + std::to_string(kMaxBoneDepth);
      return false;
    }
    seen[id] = true;
    ++visited;
    for (int child : tree.children[id]) todo.push_back({child, depth + 1});
  }
  // Bones 1 and 2 that are each other's parents hang below no root: with bone 0 as the only root,
  // visited is 1 and count 3.
  if (visited != count) {
    why = "bones outside the tree";
    return false;
  }
  return true;
}

bool csValidateCal3DSkeleton(CalCoreSkeleton* skeleton, std::string& why) {
  std::vector<CalCoreBone*>& bones = skeleton->getVectorCoreBone();
  csCal3DBoneTree tree;
  for (CalCoreBone* bone : bones) {
    tree.parents.push_back(bone->getParentId());
    const std::list<int>& children = bone->getListChildId();
    tree.children.emplace_back(children.begin(), children.end());
  }
  // This also refuses a skeleton without bones.
  if (!csValidateCal3DBoneTree(tree, why)) return false;
  for (size_t id = 0; id < bones.size(); ++id) {
    CalCoreBone* bone = bones[id];
    // Both the transform relative to the parent and the bone-space one are read from the file's
    // data, so both are checked.
    if (!Finite(bone->getTranslation()) || !Finite(bone->getRotation()) ||
        !Finite(bone->getTranslationBoneSpace()) || !Finite(bone->getRotationBoneSpace())) {
      why = "bone " + std::to_string(id) + " has a non-finite transform";
      return false;
    }
    if (!Unit(bone->getRotation()) || !Unit(bone->getRotationBoneSpace())) {
      why = "bone " + std::to_string(id) + " has a rotation that is not a unit quaternion";
      return false;
    }
  }
  return true;
}

bool csValidateCal3DMesh(CalCoreMesh* mesh, int boneCount, std::string& why) {
  if (mesh->getCoreSubmeshCount() == 0) {
    why = "a mesh without submeshes";
    return false;
  }
  // Summed over the submeshes: one of them may have no triangles as long as the mesh has some.
  size_t faceCount = 0;
  for (int s = 0; s < mesh->getCoreSubmeshCount(); ++s) {
    CalCoreSubmesh* sub = mesh->getCoreSubmesh(s);
    const std::string where = "submesh " + std::to_string(s) + ": ";
    faceCount += sub->getVectorFace().size();
    const auto& vertices = sub->getVectorVertex();
    const size_t n = vertices.size();
    for (size_t v = 0; v < n; ++v) {
      if (!Finite(vertices[v].position) || !Finite(vertices[v].normal)) {
        why = where + "non-finite vertex " + std::to_string(v);
        return false;
      }
      for (const CalCoreSubmesh::Influence& inf : vertices[v].vectorInfluence) {
        if (inf.boneId < 0 || inf.boneId >= boneCount || !std::isfinite(inf.weight)) {
          why = where + "vertex " + std::to_string(v) + " has a bad bone influence";
          return false;
        }
      }
    }
    for (const CalCoreSubmesh::Face& f : sub->getVectorFace()) {
      for (int k = 0; k < 3; ++k) {
        // A negative id would become a huge number in the cast, so one comparison covers both ends
        // of the range.
        if (static_cast<size_t>(f.vertexId[k]) >= n) {
          why = where + "a face names a vertex it does not have";
          return false;
        }
      }
    }
    // Levels of detail: the last lodCount vertices merge, each into one
    // before it, and their merges remove no more triangles than there are.
    const int lodCount = sub->getLodCount();
    // Must come before the loop below, where n - lodCount would wrap round if lodCount were larger
    // than n.
    if (lodCount < 0 || static_cast<size_t>(lodCount) > n) {
      why = where + "more vertices to merge than it has";
      return false;
    }
    size_t removed = 0;
    // With 10 vertices and a lodCount of 3 this looks at 7, 8 and 9. Vertex 9 may merge into 0 to
    // 8, and 7 into 0 to 6. As a merge goes strictly downwards, a chain of them cannot loop and
    // ends at a vertex that stays.
    for (size_t v = n - static_cast<size_t>(lodCount); v < n; ++v) {
      const int into = vertices[v].collapseId;
      if (into < 0 || static_cast<size_t>(into) >= v || vertices[v].faceCollapseCount < 0) {
        why = where + "vertex " + std::to_string(v) + " has a bad level-of-detail merge";
        return false;
      }
      removed += static_cast<size_t>(vertices[v].faceCollapseCount);
    }
    // Negative counts were refused above, so none can hide an excess in the sum: merges removing
    // 3, 4 and 5 triangles need at least 12.
    if (removed > sub->getVectorFace().size()) {
      why = where + "its levels of detail remove more triangles than it has";
      return false;
    }
    for (const auto& coords : sub->getVectorVectorTextureCoordinate()) {
      // Each set of coordinates runs parallel to the vertices, so it needs exactly one entry for
      // each.
      if (coords.size() != n) {
        why = where + "texture coordinates do not match the vertices";
        return false;
      }
      for (const CalCoreSubmesh::TextureCoordinate& c : coords) {
        if (!std::isfinite(c.u) || !std::isfinite(c.v)) {
          why = where + "non-finite texture coordinate";
          return false;
        }
      }
    }
    for (const CalCoreSubmesh::Spring& spring : sub->getVectorSpring()) {
      if (spring.vertexId[0] < 0 || static_cast<size_t>(spring.vertexId[0]) >= n ||
          spring.vertexId[1] < 0 || static_cast<size_t>(spring.vertexId[1]) >= n) {
        why = where + "a spring names a vertex it does not have";
        return false;
      }
    }
    // Physical properties go by vertex, not by spring. A submesh without springs may leave them
    // out.
    if (sub->getSpringCount() > 0 && sub->getVectorPhysicalProperty().size() != n) {
      why = where + "springs without physical properties";
      return false;
    }
    for (CalCoreSubMorphTarget* target : sub->getVectorCoreSubMorphTarget()) {
      if (static_cast<size_t>(target->getBlendVertexCount()) != n) {
        why = where + "a morph target does not match the vertices";
        return false;
      }
    }
  }
  if (faceCount == 0) {
    why = "a mesh without triangles";
    return false;
  }
  return true;
}

bool csValidateCal3DAnimation(CalCoreAnimation* animation, int boneCount, std::string& why) {
  float duration = animation->getDuration();
  // Zero is allowed: an animation may be a single pose.
  if (!std::isfinite(duration) || duration < 0) {
    why = "bad duration";
    return false;
  }
  for (CalCoreTrack* track : animation->getListCoreTrack()) {
    if (track->getCoreBoneId() < 0 || track->getCoreBoneId() >= boneCount) {
      why = "a track for a bone the skeleton does not have";
      return false;
    }
    // A track has to offer at least one keyframe to take a bone's state from. An animation with no
    // tracks passes.
    if (track->getCoreKeyframeCount() == 0) {
      why = "a track without keyframes";
      return false;
    }
    for (int k = 0; k < track->getCoreKeyframeCount(); ++k) {
      CalCoreKeyframe* key = track->getCoreKeyframe(k);
      if (!std::isfinite(key->getTime()) || !Finite(key->getTranslation()) ||
          !Finite(key->getRotation())) {
        why = "a non-finite keyframe";
        return false;
      }
      // Checked on every keyframe, because these rotations are what gets blended into the bones.
      if (!Unit(key->getRotation())) {
        why = "a keyframe rotation that is not a unit quaternion";
        return false;
      }
    }
  }
  return true;
}
