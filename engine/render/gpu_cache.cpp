/*
 * Keeps GL copies of images and meshes, made when first asked for and found again by the object's
 * address. Because an address can be reused, each entry also holds a reference that reads null
 * once its object is gone, and a hit counts only when that reference matches. Prune drops the
 * entries of dead objects, and Release drops everything. All of it makes GL calls, so the context
 * has to be current, also for Release.
 */
#include "engine/render/gpu_cache.h"

#include <cstddef>

#include "engine/render/mip_chain.h"

namespace {

constexpr GLuint kPositionSlot = 0;
constexpr GLuint kNormalSlot = 1;
constexpr GLuint kUVSlot = 2;
constexpr GLuint kColorSlot = 3;
constexpr uint8_t kWhitePixel[4] = {255, 255, 255, 255};

// Resetting the whole piece also clears its recorded capacities, so a later fill cannot take the
// deleted buffers' storage for its own.
void DeletePiece(csGpuPiece& piece) {
  if (piece.vao) glDeleteVertexArrays(1, &piece.vao);
  if (piece.vbo) glDeleteBuffers(1, &piece.vbo);
  if (piece.ibo) glDeleteBuffers(1, &piece.ibo);
  piece = csGpuPiece();
}

void CreatePiece(csGpuPiece& piece) {
  glGenVertexArrays(1, &piece.vao);
  glGenBuffers(1, &piece.vbo);
  glGenBuffers(1, &piece.ibo);
  glBindVertexArray(piece.vao);
  glBindBuffer(GL_ARRAY_BUFFER, piece.vbo);
  // The vertex array records this binding, so binding the vertex array alone brings the index
  // buffer back. The vertex buffer is recorded through the attribute pointers set below instead.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, piece.ibo);
  const GLsizei stride = sizeof(csRenderVertex);
  auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(kPositionSlot);
  glVertexAttribPointer(kPositionSlot, 3, GL_FLOAT, GL_FALSE, stride,
                        at(offsetof(csRenderVertex, position)));
  glEnableVertexAttribArray(kNormalSlot);
  glVertexAttribPointer(kNormalSlot, 3, GL_FLOAT, GL_FALSE, stride,
                        at(offsetof(csRenderVertex, normal)));
  glEnableVertexAttribArray(kUVSlot);
  glVertexAttribPointer(kUVSlot, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(csRenderVertex, uv)));
  glEnableVertexAttribArray(kColorSlot);
  glVertexAttribPointer(kColorSlot, 4, GL_FLOAT, GL_FALSE, stride,
                        at(offsetof(csRenderVertex, color)));
}

// Fills a buffer, growing it only when the data no longer fits. Null `data`
// only makes room, for the caller to fill in parts.
void Fill(GLenum target, size_t& capacity, size_t bytes, const void* data, bool dynamic) {
  // With a capacity of 1000 bytes, 600 bytes are written in place and 1200 allocate new storage.
  // The capacity never shrinks, and the usage hint is passed only when storage is allocated.
  if (bytes > capacity || capacity == 0) {
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data,
                 dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    capacity = bytes;
  } else if (data) {
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }
}

}  // namespace

void csCreateGpuPiece(csGpuPiece& piece) { CreatePiece(piece); }
void csDeleteGpuPiece(csGpuPiece& piece) { DeletePiece(piece); }

// Puts near and far indices into one buffer, far ones last. The piece's vertex array must be
// bound, since the element buffer target belongs to it.
void csFillGpuIndices(csGpuPiece& piece, const csRenderMesh& src, bool dynamic) {
  const size_t nearBytes = src.indices.size() * sizeof(uint32_t);
  const size_t farBytes = src.farIndices.size() * sizeof(uint32_t);
  if (farBytes == 0) {
    Fill(GL_ELEMENT_ARRAY_BUFFER, piece.indexCapacity, nearBytes, src.indices.data(), dynamic);
  } else {
    // With 300 near and 60 far indices this makes room for 1440 bytes, and the far ones start at
    // byte 1200.
    Fill(GL_ELEMENT_ARRAY_BUFFER, piece.indexCapacity, nearBytes + farBytes, nullptr, dynamic);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(nearBytes),
                    src.indices.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(nearBytes),
                    static_cast<GLsizeiptr>(farBytes), src.farIndices.data());
  }
  piece.indexCount = static_cast<GLsizei>(src.indices.size());
  piece.farIndexCount = static_cast<GLsizei>(src.farIndices.size());
}

// ---- Textures -------------------------------------------------------------------

GLuint csTextureCache::White() {
  // Made on first use, and again after Release has set it to 0. It stands in where there is no
  // image.
  if (!white) {
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return white;
}

GLuint csTextureCache::Get(iImage* image) {
  if (!image) return White();
  auto [it, added] = textures.try_emplace(image);
  Entry& entry = it->second;
  // Pixels are uploaded once for each image object; a later call with the same one only looks up
  // the texture.
  if (!added && entry.image == image) return entry.texture;
  // New, or a dead image's address reused by a new one.
  entry.image = image;
  // A reused entry keeps its texture name and gets new contents, so draws still queued with that
  // name must be issued before this call.
  if (!entry.texture) glGenTextures(1, &entry.texture);
  glBindTexture(GL_TEXTURE_2D, entry.texture);
  Upload(image->GetRGBA(), image->GetWidth(), image->GetHeight());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return entry.texture;
}

void csTextureCache::Upload(const uint8_t* rgba, int width, int height) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Every level down to 1x1, each made from the one above.
  for (int level = 1; width > 1 || height > 1; ++level) {
    // Two buffers take turns, because each level is read from the one before while it is written:
    // level 1 goes into buffer 1, level 2 into buffer 0, level 3 into buffer 1 again. With null
    // `rgba` the levels are only allocated.
    std::vector<uint8_t>& below = mipScratch[level % 2];
    if (rgba) {
      csHalveRGBA(rgba, width, height, below);
      rgba = below.data();
    }
    width = csMipSize(width);
    height = csMipSize(height);
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }
}

// Finding the address is not enough, as the entry may belong to a dead image that lived there
// before.
bool csTextureCache::Holds(const iImage* image) const {
  auto it = textures.find(image);
  return it != textures.end() && it->second.image == image;
}

void csTextureCache::Forget(const iImage* gone) {
  auto it = textures.find(gone);
  // A reference that is still set means something else keeps the image alive, so its texture
  // stays.
  if (it == textures.end() || it->second.image) return;
  glDeleteTextures(1, &it->second.texture);
  textures.erase(it);
}

void csTextureCache::Prune() {
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.image) {
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.texture);
    // Erasing returns the next entry, which is why the loop header does not advance.
    it = textures.erase(it);
  }
}

void csTextureCache::Release() {
  for (auto& [key, entry] : textures) glDeleteTextures(1, &entry.texture);
  textures.clear();
  if (white) glDeleteTextures(1, &white);
  white = 0;
}

// ---- Meshes ---------------------------------------------------------------------

csGpuMesh& csMeshCache::Get(iMeshObject* object) {
  auto [it, added] = meshes.try_emplace(object);
  csGpuMesh& gpu = it->second;
  if (!added && gpu.source != object) {
    // A dead mesh object's address reused: start afresh.
    for (csGpuPiece& p : gpu.pieces) DeletePiece(p);
    gpu = csGpuMesh();
  }
  if (!gpu.source) gpu.source = object;
  uint32_t version = object->GetGeometryVersion();
  // The upload count is tested as well, since a new entry's version could happen to equal the
  // object's.
  if (gpu.uploads == 0 || gpu.version != version) {
    Upload(gpu, object->GetRenderMeshes());
    gpu.version = version;
  }
  return gpu;
}

void csMeshCache::Upload(csGpuMesh& gpu, const std::vector<csRenderMesh>& source) {
  // A mesh uploaded more than once changes all the time: tell GL so.
  bool dynamic = ++gpu.uploads > 1;
  while (gpu.pieces.size() > source.size()) {
    // Shrinking the vector alone would lose the GL names without freeing them. Going from 5 pieces
    // to 3 deletes the last two here.
    DeletePiece(gpu.pieces.back());
    gpu.pieces.pop_back();
  }
  gpu.pieces.resize(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    const csRenderMesh& src = source[i];
    csGpuPiece& piece = gpu.pieces[i];
    // Only pieces added by the resize lack a vertex array; the others keep their buffers and
    // capacities for reuse.
    if (!piece.vao) CreatePiece(piece);
    glBindVertexArray(piece.vao);
    glBindBuffer(GL_ARRAY_BUFFER, piece.vbo);
    Fill(GL_ARRAY_BUFFER, piece.vertexCapacity, src.vertices.size() * sizeof(csRenderVertex),
         src.vertices.data(), dynamic);
    csFillGpuIndices(piece, src, dynamic);
    piece.lodNear = src.lodNear;
    piece.lodFar = src.lodFar;
    piece.lodCentre = src.lodCentre;
    piece.lightPerVertex = src.lightPerVertex;
    piece.billboards = src.billboards;
    piece.rows = src.rows;
    // The box is started afresh, so vertices of the previous upload do not widen it.
    piece.box.StartBoundingBox();
    for (const csRenderVertex& v : src.vertices) piece.box.AddBoundingVertex(v.position);
  }
  // Unbound so that a later element buffer binding does not end up in the last piece's vertex
  // array.
  glBindVertexArray(0);
}

// Frees the buffers of mesh objects that are gone; those whose address was reused are handled in
// Get.
void csMeshCache::Prune() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (it->second.source) {
      ++it;
      continue;
    }
    for (csGpuPiece& p : it->second.pieces) DeletePiece(p);
    it = meshes.erase(it);
  }
}

void csMeshCache::Release() {
  for (auto& [key, gpu] : meshes)
    for (csGpuPiece& p : gpu.pieces) DeletePiece(p);
  // With the entries gone, the next Get for a mesh uploads it again.
  meshes.clear();
}
