// The forward renderer of the 3D scene: the meshes of the camera's sector
// lit by the ambient light, the sun and the nearest point lights, textured
// and fogged; opaque ones front to back, then the sky where nothing was
// drawn (sky_renderer.h), then blended ones back to front. Needs a current GL 3.3 core
// context while drawing; Release drops every GL object and must run while
// the context still lives.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/api/clock.h"
#include "engine/api/graphics.h"
#include "engine/api/view.h"
#include "engine/render/billboard_order.h"
#include "engine/render/blob_shadows.h"
#include "engine/render/edge_smoother.h"
#include "engine/render/frustum.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_cache.h"
#include "engine/render/particle_layer.h"
#include "engine/render/particle_near.h"
#include "engine/render/render_target.h"
#include "engine/render/scene_shaders.h"
#include "engine/render/skin_cache.h"
#include "engine/render/sky_renderer.h"
#include "engine/scene/render_mesh.h"

class csSceneRenderer {
 public:
  csSceneRenderer() = default;
  csSceneRenderer(const csSceneRenderer&) = delete;
  csSceneRenderer& operator=(const csSceneRenderer&) = delete;

  // Draws into `viewport` (pixels, top-left origin) of a surface of
  // `surfaceW` x `surfaceH`, rendering at `scale` of the viewport's pixels
  // each way and stretching the result over it. `now` goes to the meshes'
  // NextFrame. False with `error` set when a shader cannot be built (then
  // nothing is drawn). Textures come from `textures`, the canvas's.
  // `windowDepthCleared`: the window's depth and stencil were just cleared,
  // so drawing straight to it need not clear them again.
  bool Draw(iCamera* camera, const csRect& viewport, int surfaceW, int surfaceH, float scale,
            csTicks now, csTextureCache& textures, bool windowDepthCleared, std::string& error);
  void Release();

  // Whether skeletal meshes are posed by the vertex shader (the default) or
  // skinned on the CPU, for every renderer: the CPU path is the fallback
  // for models with too many bones, and benchmarks and tests compare the
  // two.
  static void SetGpuSkinning(bool on);
  static bool GpuSkinning();
  // Whether characters cast round shadows on the ground (the default);
  // benchmarks weigh their cost.
  static void SetBlobShadows(bool on);
  // Whether jagged edges are smoothed: the scene is drawn off screen and
  // copied to the window through an edge-smoothing pass. The renderer
  // plug-in turns it on when it opens on a graphics card (on a software
  // rasteriser the pass more than doubles the frame) or when told
  // to (--smooth-edges, --no-smooth-edges).
  static void SetSmoothEdges(bool on);
  static bool SmoothEdges();
  // Whether a frame whose particles cover much of the screen draws them at
  // half the resolution (particle_layer.h; the default). Tests compare the
  // two pictures.
  static void SetParticleLayer(bool on);
  // Whether the ground's detail texture is laid over it up close (the
  // default); benchmarks weigh its cost.
  static void SetDetailTextures(bool on);
  // Whether particles fade out near the eye and are kept from filling the
  // view (particle_near.h; the default); benchmarks and tests compare.
  static void SetNearParticleFade(bool on);
  static kelvox::render::ParticleNearFade NearFade();

 private:
  // Shader features, one bit each, and above them the number of point
  // lights; a program is built per combination used.
  enum Feature : unsigned {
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

  struct SurfaceUniforms {
    GLint model, viewProj, texture, detail, detailTiling, baseColor, specular, eye, ambient, sunDir,
        sunColor, lightPos, lightColor, fogColor, fogRange;
    GLint viewRight, viewUp, nearFade;  // billboards
    GLint bones;                        // skinned meshes
  };
  struct SurfaceProgram {
    csGLProgram program;
    SurfaceUniforms u{};
    unsigned long frameSet = 0;  // the frame whose sector uniforms it holds
    csWeakRef<iSector> sector;   // the world it last drew; it goes with that world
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
    int lights;                    // index into meshLights
    const float* bones = nullptr;  // the mesh's bone palette when skinned
    int boneCount = 0;
    bool farLevel = false;  // the piece's coarser stand-in instead of itself
  };

  SurfaceProgram* Variant(unsigned features, std::string& error);
  // Programs of a world that is gone (the menu's, in a level) hold
  // megabytes of compiled code a software rasteriser keeps on the heap.
  void DropVariantsOfGoneWorlds();
  void Collect(iSector* sector, const csFrustum& frustum, const csVector3& eye, csTicks now);
  // Queues a skeletal mesh that the vertex shader can pose (its NextFrame
  // done); false, queueing nothing, when the mesh must go the CPU way.
  bool CollectSkinned(iSector* sector, iMeshWrapper* mesh, iMeshObject* object,
                      const csFrustum& frustum, const csVector3& eye, unsigned fog);
  void PickLights(iSector* sector, const csBox3& worldBox, LightSet& out);
  // How many pixels `worldBox` spans from its centre in this frame's view.
  float PixelRadius(const csBox3& worldBox) const;
  // The characters that cast round shadows this frame, nearest the eye.
  void GatherBlobCasters(iSector* sector, const csVector3& eye);
  void SetSectorUniforms(SurfaceProgram& p);
  // `toLayer`: into the particle layer, which keeps coverage apart.
  bool DrawItems(const std::vector<DrawItem>& items, bool toLayer, std::string& error);
  // The blended pieces, back to front: into the particle layer when they
  // cover enough of the screen, else straight onto the scene in `fbo`'s
  // rectangle (x, y, w, h).
  bool DrawBlended(GLuint fbo, int x, int y, int w, int h, std::string& error);
  // The characters' shadows over the opaque ground just drawn, in the
  // framebuffer's rectangle (x, y, w, h).
  bool DrawShadows(int x, int y, int w, int h, std::string& error);
  // Whether `caster`'s shadow (centre x, z, radius, feet height) may fall
  // on `box`.
  static bool ShadowFallsOn(const glm::vec4& caster, const csBox3& box);

  std::array<SurfaceProgram, kVariants> surfaces;
  std::vector<unsigned> builtVariants;
  csSkyRenderer sky;
  csEdgeSmoother edges;
  csParticleLayer particleLayer;
  csBlobShadows shadows;
  csRenderTarget target;               // of scaled or smoothed drawing
  csTextureCache* textures = nullptr;  // the canvas's, for the frame being drawn
  csMeshCache meshes;
  csBillboardOrder billboardOrder;
  csSkinCache skins;
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> blended;
  std::vector<LightSet> meshLights;
  std::vector<glm::vec4> blobCasters;  // centre x, z, radius, feet height
  unsigned long frame = 0;
  // What the frame being drawn needs to know when a program is switched to.
  iSector* frameSector = nullptr;
  glm::mat4 frameViewProj{1.0f};
  float framePixelsPerUnit = 1;                           // drawn pixels a unit spans at distance 1
  float frameScaleX = 1, frameScaleY = 1, frameNear = 0;  // the projection's
  float frameParticleCover = 0;  // screens the blended billboards cover, summed
  csVector3 frameEye;
  csVector3 frameRight, frameUp, frameForward;  // the view's axes in the world
};
