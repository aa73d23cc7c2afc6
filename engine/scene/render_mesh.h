// What a mesh hands the renderer: pieces of indexed triangles with their
// materials, in the mesh's own coordinates, and the skinned and static mesh
// kinds. Shared by the engine's modules (the scene's mesh kinds, Cal3D, the
// loader, collision, the renderer); the layers above see only iMeshObject.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/api/image.h"
#include "engine/api/math.h"
#include "engine/api/ref.h"
#include "engine/api/scene.h"

// How a surface mixes with what is behind it.
enum class csBlendMode : uint8_t {
  Opaque,    // depth-written, no blending
  Alpha,     // blended by alpha, drawn after opaque geometry, no depth write
  Additive,  // added on top (fire, sparks), drawn after opaque, no depth write
};

// What a surface looks like. The texture (RGBA, repeated, mipmapped) is
// multiplied by the base colour; without a texture the base colour alone.
struct csRenderMaterial {
  csRef<iImage> texture;
  csColor4 baseColor;
  // Strength of the small white highlight, 0 for matte.
  float specular = 0.15f;
  // Unlit surfaces show their colour as is (particles, emissive crystals).
  bool unlit = false;
  // Drawn from both sides (leaves, particles).
  bool twoSided = false;
  csBlendMode blend = csBlendMode::Opaque;
  // A second, greyscale texture repeated `detailTiling` times across the
  // texture's 0..1 range and multiplied in (grey 0.5 leaves the colour as
  // is): close-up grain on a terrain's stretched colour map.
  csRef<iImage> detailTexture;
  float detailTiling = 1.0f;
};

// One vertex as the renderer uploads it. Colour multiplies the material;
// leave it white when the mesh has no vertex colours.
struct csRenderVertex {
  csVector3 position;
  csVector3 normal{0, 1, 0};
  csVector2 uv;
  csColor4 color;
};

// A grid laid out row by row along z (a terrain's): row k is the indices
// [k * indicesPerRow, (k + 1) * indicesPerRow), lying between
// z = startZ + k * depth and the next row, in the mesh's own coordinates.
// Within a row, cell c is the six indices from c * 6, lying between
// x = startX + c * width and the next cell. Lets the renderer draw just the
// cells under something.
struct csGridRows {
  int count = 0;  // none: not a grid
  int indicesPerRow = 0;
  float startZ = 0, depth = 0;
  float startX = 0, width = 0;
};

// A piece of a mesh drawn with one material: an indexed triangle list in
// the mesh's own coordinates.
struct csRenderMesh {
  std::vector<csRenderVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle, counter-clockwise = front
  // A coarser stand-in over the same vertices, drawn where the mesh is small
  // on screen (a skinned model's far level from Cal3D, a placed model's from
  // engine/loader/far_level.h); empty: none.
  std::vector<uint32_t> farIndices;
  csRenderMaterial material;
  // Level of detail: the piece is drawn only while the eye is at least
  // lodNear and less than lodFar from lodCentre (in the mesh's own
  // coordinates; the stand-ins of one place share it, so exactly one of them
  // is drawn). Pieces with lodNear above 0 are coarser stand-ins and never
  // collide.
  float lodNear = 0;
  float lodFar = std::numeric_limits<float>::max();
  csVector3 lodCentre;
  // The vertices lie close enough together (a terrain's grid) that light
  // and fog worked out per vertex look as they would per pixel; software
  // rasterisers draw such pieces much faster. Front faces only.
  bool lightPerVertex = false;
  // Camera-facing quads (particles): every four vertices are one quad, each
  // vertex's position the quad's centre and normal.x, normal.y its corner's
  // offset along the view's right and up. The renderer turns the quads to
  // face the eye and, when they are alpha-blended, draws them back to front.
  bool billboards = false;
  // Ground that characters' round shadows fall on.
  csGridRows rows;
};

// Bones a vertex follows at most when the renderer poses it.
inline constexpr int kMaxBonesPerVertex = 4;

// The bones a vertex follows: its posed place is the sum over them of the
// weight times the vertex moved by that bone (unused slots weigh 0). Bones
// are palette entries (iSkinnedMeshObject::GetBonePalette).
struct csSkinInfluences {
  uint16_t bone[kMaxBonesPerVertex] = {0, 0, 0, 0};
  float weight[kMaxBonesPerVertex] = {0, 0, 0, 0};
};

// A skeletal model's geometry in its bind pose with every vertex's bones,
// shared by all instances of the model: they differ only in their bones.
struct iSkinnedGeometry : public virtual iBase {
  SCF_INTERFACE(iSkinnedGeometry, 1, 0, 0)
  // The pieces, unposed, in the order the instances' GetRenderMeshes has
  // them, and each piece's influences, one a vertex.
  virtual const std::vector<csRenderMesh>& GetBindMeshes() = 0;
  virtual const std::vector<std::vector<csSkinInfluences>>& GetInfluences() = 0;
  // Entries in every instance's bone palette.
  virtual int GetPaletteSize() const = 0;
};

// A mesh object posed by a skeleton. The renderer may draw the shared bind
// pose and move the vertices itself by the bone palette of the current pose
// (valid after NextFrame), instead of asking GetRenderMeshes for vertices
// posed on the CPU, which such an object works out only when asked. Its
// object bounding box holds the poses it may take (with some room for
// blends); GetPoseBoundingBox holds the current one exactly and tighter.
struct iSkinnedMeshObject : public virtual iMeshObject {
  SCF_INTERFACE_EXTENDS(iSkinnedMeshObject, iMeshObject, 1, 0, 0)
  virtual iSkinnedGeometry* GetSkinnedGeometry() = 0;
  virtual csBox3 GetPoseBoundingBox() = 0;
  // GetPaletteSize() bones of the current pose, 12 floats each: the rows of
  // a 3x4 matrix (rotation, then translation in the fourth column) taking a
  // bind-pose point to its posed place in the mesh's own coordinates.
  // Normals take its 3x3 part.
  virtual const float* GetBonePalette() = 0;
};

// Heights on a regular grid, in a mesh's own coordinates: sample (x, z)
// lies at (originX + x * stepX, heights[z * width + x], originZ + z * stepZ).
// Each cell is two triangles split along the diagonal from sample (x + 1, z)
// to (x, z + 1), as a heightmap terrain is drawn.
struct csHeightGrid {
  int width = 0;  // samples along X
  int depth = 0;  // samples along Z
  float originX = 0, originZ = 0;
  float stepX = 1, stepZ = 1;
  std::vector<float> heights;  // row by row, row 0 at the smallest Z
};

// Static geometry: triangle meshes with materials, including heightmap
// terrain. Made by iEngine::CreateStaticMeshObject and filled before the
// mesh wrapper is created.
struct iStaticMeshObject : public virtual iMeshObject {
  SCF_INTERFACE_EXTENDS(iStaticMeshObject, iMeshObject, 1, 0, 0)
  // Adds a piece; bumps the geometry version and grows the bounding box.
  virtual void AddRenderMesh(csRenderMesh mesh) = 0;
  virtual void Clear() = 0;
  // Every triangle of every opaque full-detail piece (lodNear 0), in the
  // mesh's own coordinates, for
  // building collision shapes: `vertices` and three `indices` a triangle.
  // Both vectors are replaced.
  virtual void GetCollisionTriangles(std::vector<csVector3>& vertices,
                                     std::vector<uint32_t>& indices) = 0;
  virtual size_t GetTriangleCount() const = 0;
  // Says that the collision triangles are exactly those of `grid` (a
  // heightmap terrain), which collision can test as heights without
  // building a tree over the triangles. Clear() forgets it.
  virtual void SetCollisionGrid(csHeightGrid grid) = 0;
  // The grid last set since Clear(); null when there is none (or it has no
  // samples).
  virtual const csHeightGrid* GetCollisionGrid() const = 0;
};

namespace kelvox::scene {

// Gives every vertex the average of the normals of the triangles it belongs
// to, weighted by their areas: smooth shading across shared vertices.
// A vertex of no triangle, or of degenerate ones only, points up.
void SmoothNormals(std::vector<csRenderVertex>& vertices, const std::vector<uint32_t>& indices);

}  // namespace kelvox::scene
