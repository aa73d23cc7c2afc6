// GPU copies of mesh geometry and textures, made on first use and kept
// while their source lives. Geometry is uploaded again only when the mesh
// object's version changes. Needs a current GL context except for the
// constructors; Release drops every GL object while the context lives.
#pragma once

#include <epoxy/gl.h>

#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/api/scene.h"
#include "engine/scene/render_mesh.h"

struct csGpuPiece {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  // A coarser stand-in's indices, stored right after the piece's own (a
  // skinned or placed model's far level); 0: none.
  GLsizei farIndexCount = 0;
  size_t vertexCapacity = 0, indexCapacity = 0;  // bytes the buffers hold
  csBox3 box;                                    // in the mesh's own space
  // The source piece's level of detail.
  float lodNear = 0, lodFar = std::numeric_limits<float>::max();
  csVector3 lodCentre;
  bool lightPerVertex = false;
  bool billboards = false;
  csGridRows rows;  // the source's grid, when it is one
  bool HasLod() const { return lodNear > 0 || lodFar < std::numeric_limits<float>::max(); }
};

// Makes the GL objects of a piece, with the attributes of csRenderVertex
// (slots 0 to 3) set up in its vertex array, which is left bound; and gives
// them back.
void csCreateGpuPiece(csGpuPiece& piece);
void csDeleteGpuPiece(csGpuPiece& piece);
// Fills the bound vertex array's index buffer with `src`'s indices, its far
// level's after them, and sets the piece's counts; the buffer grows only
// when they no longer fit.
void csFillGpuIndices(csGpuPiece& piece, const csRenderMesh& src, bool dynamic);

struct csGpuMesh {
  csWeakRef<iMeshObject> source;  // cleared when the mesh object dies
  uint32_t version = 0;
  int uploads = 0;
  std::vector<csGpuPiece> pieces;
};

// The textures of images, one per live iImage, for 3D and 2D drawing alike:
// a texture lives while its image does. Owned by the canvas, which holds
// the context.
class csTextureCache {
 public:
  // The texture for `image`, uploaded with mipmaps the first time; the
  // white texture for null.
  GLuint Get(iImage* image);
  // Whether Get(image) would give a texture already made, uploading nothing.
  bool Holds(const iImage* image) const;
  // A 1x1 white texture, the stand-in for "no texture".
  GLuint White();
  // Forgets textures whose image has died.
  void Prune();
  // Forgets the texture of the image that had the address `gone`, if that
  // image has died (one still alive keeps its texture).
  void Forget(const iImage* gone);
  void Release();
  size_t Size() const { return textures.size(); }

 private:
  struct Entry {
    csWeakRef<iImage> image;
    GLuint texture = 0;
  };
  // Fills the bound texture with `rgba` and its mipmap levels.
  void Upload(const uint8_t* rgba, int width, int height);
  std::unordered_map<const iImage*, Entry> textures;
  GLuint white = 0;
  std::vector<uint8_t> mipScratch[2];  // one level and the next
};

class csMeshCache {
 public:
  // The GPU copy of `object`, current with its geometry version.
  csGpuMesh& Get(iMeshObject* object);
  void Prune();
  void Release();
  size_t Size() const { return meshes.size(); }

 private:
  void Upload(csGpuMesh& gpu, const std::vector<csRenderMesh>& source);
  std::unordered_map<const iMeshObject*, csGpuMesh> meshes;
};
