/*
 * Keeps one set of GPU buffers per skinned geometry, keyed by its address. Get finds or creates
 * the entry and has Upload fill it. The entry's weak reference tells whether that address still
 * belongs to the model that was uploaded; Prune drops entries whose reference has cleared. Delete
 * frees an entry's GL objects but leaves it in the map, to be refilled or erased by the caller.
 */
#include "engine/render/skin_cache.h"

#include <cstddef>

// The returned reference survives later insertions, as unordered_map never moves its elements, but
// not the entry's removal by Prune or Release.
const csSkinCache::Model& csSkinCache::Get(iSkinnedGeometry* geometry) {
  auto [it, added] = models.try_emplace(geometry);
  Entry& entry = it->second;
  if (!added && entry.source != geometry) {
    // A dead model's address reused: start afresh.
    Delete(entry);
    added = true;
  }
  if (added) {
    entry.source = geometry;
    Upload(entry, geometry);
  }
  return entry.model;
}

void csSkinCache::Upload(Entry& entry, iSkinnedGeometry* geometry) {
  const std::vector<csRenderMesh>& meshes = geometry->GetBindMeshes();
  const std::vector<std::vector<csSkinInfluences>>& influences = geometry->GetInfluences();
  std::vector<csGpuPiece>& pieces = entry.model.pieces;
  pieces.resize(meshes.size());
  // A 0 marks a piece without a skin buffer, which Delete skips.
  entry.skinBuffers.assign(meshes.size(), 0);
  entry.model.bonesPerVertex = 0;
  for (size_t i = 0; i < meshes.size(); ++i) {
    const csRenderMesh& src = meshes[i];
    csGpuPiece& piece = pieces[i];
    csCreateGpuPiece(piece);
    glBindVertexArray(piece.vao);
    glBindBuffer(GL_ARRAY_BUFFER, piece.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(src.vertices.size() * sizeof(csRenderVertex)),
                 src.vertices.data(), GL_STATIC_DRAW);
    csFillGpuIndices(piece, src, false);
    piece.vertexCapacity = src.vertices.size() * sizeof(csRenderVertex);
    for (const csRenderVertex& v : src.vertices) piece.box.AddBoundingVertex(v.position);

    // Bones and weights in a buffer of their own; a piece whose influences
    // do not match its vertices (none there) draws nothing rather than read
    // past them.
    if (i >= influences.size() || influences[i].size() != src.vertices.size()) {
      // The empty piece keeps its place, because CollectSkinned pairs pieces with bind meshes by
      // index.
      piece.indexCount = piece.farIndexCount = 0;
      continue;
    }
    // Counts up to the last slot with a weight, not the weights themselves: {0.7, 0.3, 0, 0} gives
    // 2, {0.5, 0, 0.5, 0} gives 3. Starting at the current maximum skips slots that cannot raise
    // it.
    for (const csSkinInfluences& inf : influences[i])
      for (int k = entry.model.bonesPerVertex; k < kMaxBonesPerVertex; ++k)
        if (inf.weight[k] != 0) entry.model.bonesPerVertex = k + 1;
    glGenBuffers(1, &entry.skinBuffers[i]);
    glBindBuffer(GL_ARRAY_BUFFER, entry.skinBuffers[i]);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(influences[i].size() * sizeof(csSkinInfluences)),
                 influences[i].data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(csSkinInfluences);
    glEnableVertexAttribArray(kSkinBonesSlot);
    glVertexAttribIPointer(kSkinBonesSlot, kMaxBonesPerVertex, GL_UNSIGNED_SHORT, stride,
                           reinterpret_cast<const void*>(offsetof(csSkinInfluences, bone)));
    glEnableVertexAttribArray(kSkinWeightsSlot);
    glVertexAttribPointer(kSkinWeightsSlot, kMaxBonesPerVertex, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(csSkinInfluences, weight)));
  }
  glBindVertexArray(0);
}

void csSkinCache::Delete(Entry& entry) {
  for (csGpuPiece& p : entry.model.pieces) csDeleteGpuPiece(p);
  for (GLuint buffer : entry.skinBuffers)
    if (buffer) glDeleteBuffers(1, &buffer);
  entry.model = Model();
  entry.skinBuffers.clear();
}

void csSkinCache::Prune() {
  for (auto it = models.begin(); it != models.end();) {
    if (it->second.source) {
      ++it;
      continue;
    }
    // Must come before the erase: destroying an Entry frees no GL buffers, and their names would
    // be lost with it.
    Delete(it->second);
    it = models.erase(it);
  }
}

void csSkinCache::Release() {
  for (auto& [key, entry] : models) Delete(entry);
  models.clear();
}
