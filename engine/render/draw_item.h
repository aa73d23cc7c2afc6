// What the scene renderer collects for a frame: the surface shader's
// features of a piece, the point lights that reach a mesh, and one piece
// waiting to be drawn.
#pragma once

#include "engine/render/gpu_cache.h"
#include "engine/render/scene_shaders.h"
#include "engine/scene/render_mesh.h"

namespace kelvox::render {

// Shader features, one bit each, and above them the number of point
// lights; a program is built per combination used.
enum SurfaceFeature : unsigned {
  kDetail = 1,
  kFog = 2,
  kUnlit = 4,
  kSpecular = 8,
  kVertexLit = 16,
  kBillboard = 32,
  // Skinned in the vertex shader by one, two or four bones a vertex (the
  // most any vertex of the model has): two bits.
  kSkinOne = 64,
  kSkinTwo = 128,
  kSkinFour = 192,
  kSkinMask = 192,
  kLightShift = 8,
  kVariants = (kMaxPointLightsPerMesh + 1) << kLightShift
};

// The point lights that reach one mesh.
struct LightSet {
  int count = 0;
  float pos[kMaxPointLightsPerMesh * 4];
  float color[kMaxPointLightsPerMesh * 3];
};

// One piece waiting to be drawn.
struct DrawItem {
  iMeshWrapper* mesh;
  const csGpuPiece* piece;
  const csRenderMaterial* material;
  float distance2;  // from the eye, for the drawing order
  unsigned variant;
  int lights;                    // index into the frame's lights
  const float* bones = nullptr;  // the mesh's bone palette when skinned
  int boneCount = 0;
  bool farLevel = false;  // the piece's coarser stand-in instead of itself
};

}  // namespace kelvox::render
