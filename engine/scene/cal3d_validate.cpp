/*
 * Checks skeletons, meshes and animations for bad indices, mismatched array sizes and non-finite
 * numbers, stopping at the first problem and describing it in `why`. The skeleton comes first in
 * practice, because the mesh and animation checks take its bone count and measure their bone ids
 * against it. Nothing is repaired or changed in the data, and `why` is left alone on success.
 */
#include "engine/scene/cal3d_validate.h"

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coresubmorphtarget.h>
#include <cal3d/coretrack.h>

#include <cmath>
#include <vector>

namespace {

// One NaN or infinite component is enough to refuse the whole value, as it would spread through
// every sum it enters.
bool Finite(const CalVector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const CalQuaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

bool csValidateCal3DSkeleton(CalCoreSkeleton* skeleton, std::string& why) {
  std::vector<CalCoreBone*>& bones = skeleton->getVectorCoreBone();
  const int count = static_cast<int>(bones.size());
  if (count == 0) {
    why = "the skeleton has no bones";
    return false;
  }
  for (int id = 0; id < count; ++id) {
    CalCoreBone* bone = bones[id];
    int parent = bone->getParentId();
    // A parent of -1 marks a root. Longer loops than a bone being its own parent are left to the
    // walk below.
    if (parent < -1 || parent >= count || parent == id) {
      why = "bone " + std::to_string(id) + " has a bad parent";
      return false;
    }
    // Parent and child links are stored separately and must agree. The range test comes first
    // because the child id then indexes `bones`, both here and in the walk.
    for (int child : bone->getListChildId()) {
      if (child < 0 || child >= count || bones[child]->getParentId() != id) {
        why = "bone " + std::to_string(id) + " has a bad child";
        return false;
      }
    }
    if (!Finite(bone->getTranslation()) || !Finite(bone->getRotation()) ||
        !Finite(bone->getTranslationBoneSpace()) || !Finite(bone->getRotationBoneSpace())) {
      why = "bone " + std::to_string(id) + " has a non-finite transform";
      return false;
    }
  }
  // Every bone must hang below exactly one root, once: walking down from
  // the roots reaches each bone once, or the tree has a loop.
  std::vector<int> seen(count, 0);
  // An explicit stack instead of recursion, so a very deep bone chain cannot exhaust the call
  // stack.
  std::vector<int> todo;
  for (int root : skeleton->getVectorRootCoreBoneId()) {
    if (root < 0 || root >= count || bones[root]->getParentId() != -1) {
      why = "bad root bone";
      return false;
    }
    todo.push_back(root);
  }
  int visited = 0;
  while (!todo.empty()) {
    int id = todo.back();
    todo.pop_back();
    // A second arrival means that a root or a child was listed twice. Stopping here also bounds
    // the walk.
    if (seen[id]++) {
      why = "bone " + std::to_string(id) + " is reached twice";
      return false;
    }
    ++visited;
    for (int child : bones[id]->getListChildId()) todo.push_back(child);
  }
  // Bones 1 and 2 that are each other's parent and child pass the checks per bone, but no root
  // leads to them: with bone 0 as the only root, visited is 1 of 3.
  if (visited != count) {
    why = "bones outside the tree";
    return false;
  }
  return true;
}

// `boneCount` must be the size of the skeleton the mesh will be used with, since influences name
// bones by index. Each submesh is checked on its own, and its vertex count n is the measure for
// faces, texture coordinates, springs and morph targets.
bool csValidateCal3DMesh(CalCoreMesh* mesh, int boneCount, std::string& why) {
  if (mesh->getCoreSubmeshCount() == 0) {
    why = "a mesh without submeshes";
    return false;
  }
  for (int s = 0; s < mesh->getCoreSubmeshCount(); ++s) {
    CalCoreSubmesh* sub = mesh->getCoreSubmesh(s);
    const std::string where = "submesh " + std::to_string(s) + ": ";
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
        // Converted to size_t, a negative index would become huge, so one comparison covers both
        // ends. With no vertices, any face is refused.
        if (static_cast<size_t>(f.vertexId[k]) >= n) {
          why = where + "a face names a vertex it does not have";
          return false;
        }
      }
    }
    for (const auto& coords : sub->getVectorVectorTextureCoordinate()) {
      // Every texture coordinate set must hold one entry per vertex, so that a vertex index is
      // valid in it too.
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
    // Physical properties are kept per vertex and are required only where springs exist; a submesh
    // without springs may lack them.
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
  return true;
}

// An animation of zero length or without tracks is accepted, but a track that is present must name
// an existing bone and hold at least one keyframe.
bool csValidateCal3DAnimation(CalCoreAnimation* animation, int boneCount, std::string& why) {
  float duration = animation->getDuration();
  if (!std::isfinite(duration) || duration < 0) {
    why = "bad duration";
    return false;
  }
  for (CalCoreTrack* track : animation->getListCoreTrack()) {
    if (track->getCoreBoneId() < 0 || track->getCoreBoneId() >= boneCount) {
      why = "a track for a bone the skeleton does not have";
      return false;
    }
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
    }
  }
  return true;
}
