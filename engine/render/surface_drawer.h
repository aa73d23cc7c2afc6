// Draws collected pieces with the surface shader: one program per
// combination of features used (draw_item.h), built when first needed and
// given the frame's sector uniforms when first used in a frame. Needs a
// current GL context while drawing; Release must run while it still lives.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/render/frame_view.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_cache.h"

namespace kelvox::render {

class SurfaceDrawer {
 public:
  // `toLayer`: into the particle layer, which keeps coverage apart. False
  // with `error` set when a program cannot be built.
  bool Draw(const std::vector<DrawItem>& items, const FrameView& view, csTextureCache& textures,
            bool toLayer, std::string& error);
  // Programs of a world that is gone (the menu's, in a level) hold
  // megabytes of compiled code a software rasteriser keeps on the heap.
  void DropVariantsOfGoneWorlds();
  void Release();

 private:
  struct Uniforms {
    GLint model, viewProj, texture, detail, detailTiling, baseColor, specular, eye, ambient, sunDir,
        sunColor, lightPos, lightColor, fogColor, fogRange;
    GLint viewRight, viewUp, nearFade;  // billboards
    GLint bones;                        // skinned meshes
  };
  struct Program {
    csGLProgram program;
    Uniforms u{};
    unsigned long frameSet = 0;  // the frame whose sector uniforms it holds
    csWeakRef<iSector> sector;   // the world it last drew; it goes with that world
  };

  Program* Variant(unsigned features, std::string& error);
  static void SetSectorUniforms(Program& p, const FrameView& view);
  // The mesh's own uniforms: where it stands, its lights, its bones.
  static void SetMeshUniforms(const Uniforms& u, const DrawItem& item, const FrameView& view);
  static void SetMaterial(const Uniforms& u, const csRenderMaterial& mat, csTextureCache& textures,
                          bool toLayer);

  std::array<Program, kVariants> programs;
  std::vector<unsigned> builtVariants;
};

}  // namespace kelvox::render
