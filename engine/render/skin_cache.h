// GPU copies of skinned models' bind poses, one per model however many
// instances draw it: the pieces with csRenderVertex's attributes plus each
// vertex's bones and weights, uploaded once. Needs a current GL context
// except for the constructor; Release drops every GL object while the
// context lives.
#pragma once

#include <epoxy/gl.h>

#include <unordered_map>
#include <vector>

#include "engine/api/scene.h"
#include "engine/render/gpu_cache.h"
#include "engine/scene/render_mesh.h"

// Vertex attribute slots of the bones and weights, after csRenderVertex's.
inline constexpr GLuint kSkinBonesSlot = 4;
inline constexpr GLuint kSkinWeightsSlot = 5;

class csSkinCache {
 public:
  struct Model {
    std::vector<csGpuPiece> pieces;
    // The most bones any vertex follows (weights of 0 left out): the
    // shader need blend no more.
    int bonesPerVertex = 0;
  };

  // The GPU copy of `geometry`'s bind pose, uploaded the first time.
  const Model& Get(iSkinnedGeometry* geometry);
  // Forgets the copies of models that have died.
  void Prune();
  void Release();
  size_t Size() const { return models.size(); }

 private:
  struct Entry {
    csWeakRef<iSkinnedGeometry> source;  // cleared when the model dies
    Model model;
    std::vector<GLuint> skinBuffers;  // one a piece
  };
  static void Upload(Entry& entry, iSkinnedGeometry* geometry);
  static void Delete(Entry& entry);
  std::unordered_map<const iSkinnedGeometry*, Entry> models;
};
