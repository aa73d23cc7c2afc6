/*
 * Turns a list of draw items into GL calls, resending state only where it changes from one item to
 * the next. Draw picks the program for an item's feature bits through Variant, which compiles it
 * on first use. Sector uniforms then go out once per program and frame, mesh uniforms when the
 * mesh or the program changes, and material state for each item. Items are drawn in the order
 * given, so a list grouped by variant and mesh costs the fewest switches.
 */
#include "engine/render/surface_drawer.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/projection.h"
#include "engine/render/scene_values.h"

namespace kelvox::render {

namespace {

constexpr GLint kTextureUnit = 0;
constexpr GLint kDetailUnit = 1;
constexpr const char* kGLSLVersion = "#version 330 core\n";

// `toLayer`: into the particle layer, whose alpha keeps how much of the
// scene still shows through (each piece takes its share away).
void SetBlend(csBlendMode mode, bool toLayer) {
  if (mode == csBlendMode::Opaque) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  const GLenum dst = mode == csBlendMode::Alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE;
  // Colour is weighted by the source's alpha in both cases. In the layer the source adds nothing
  // to alpha and only scales what is there: starting from 1, two Alpha pieces of 0.5 leave 0.5 and
  // then 0.25, while an additive piece has a factor of one and leaves it unchanged.
  glBlendFuncSeparate(GL_SRC_ALPHA, dst, toLayer ? GL_ZERO : GL_SRC_ALPHA, dst);
}

// The shader's prelude: its version and the features' defines.
std::string Prelude(unsigned features) {
  // GLSL allows only comments and white space ahead of #version, so it leads and the defines
  // follow.
  std::string prelude = kGLSLVersion;
  // The light count sits in the bits from kLightShift up; when it is zero, POINT_LIGHTS stays
  // undefined.
  if (unsigned lights = features >> kLightShift)
    prelude += "#define POINT_LIGHTS " + std::to_string(lights) + "\n";
  if (features & kDetail) prelude += "#define DETAIL\n";
  if (features & kFog) prelude += "#define FOG\n";
  if (features & kUnlit) prelude += "#define UNLIT\n";
  if (features & kSpecular) prelude += "#define SPECULAR\n";
  if (features & kVertexLit) prelude += "#define VERTEX_LIT\n";
  if (features & kBillboard) prelude += "#define BILLBOARD\n";
  if (unsigned skin = features & kSkinMask) {
    // The masked bits are a code, not a bone count: a nonzero value other than kSkinOne and
    // kSkinTwo means four.
    const int bones = skin == kSkinOne ? 1 : skin == kSkinTwo ? 2 : 4;
    prelude += "#define SKINNED\n#define MAX_BONES " + std::to_string(kMaxSkinBones) +
               "\n#define SKIN_BONES " + std::to_string(bones) + "\n";
  }
  prelude += kSurfaceLighting;
  return prelude;
}

}  // namespace

// The feature bits index the program array directly, so they must stay below kVariants. The
// returned pointer is into that array and is not the caller's to free.
SurfaceDrawer::Program* SurfaceDrawer::Variant(unsigned features, std::string& error) {
  Program& p = programs[features];
  if (p.program.Id()) return &p;
  if (!p.program.Build("surface", kSurfaceVertexShader, kSurfaceFragmentShader, error,
                       Prelude(features)))
    return nullptr;
  GLuint id = p.program.Id();
  auto u = [id](const char* name) { return glGetUniformLocation(id, name); };
  p.u = {u("uModel"),     u("uViewProj"), u("uTexture"),    u("uDetail"),   u("uDetailTiling"),
         u("uBaseColor"), u("uSpecular"), u("uEye"),        u("uAmbient"),  u("uSunDir"),
         u("uSunColor"),  u("uLightPos"), u("uLightColor"), u("uFogColor"), u("uFogRange"),
         u("uViewRight"), u("uViewUp"),   u("uNearFade"),   u("uBones")};
  // A newly linked program holds none of the sector's values, even if its slot was filled earlier
  // in this frame. Zero makes Draw send them, provided view.frame is not 0.
  p.frameSet = 0;
  builtVariants.push_back(features);
  return &p;
}

void SurfaceDrawer::DropVariantsOfGoneWorlds() {
  // The weak reference reads as null once its sector is gone. Dropping the entry together with the
  // program keeps the list free of duplicates when Variant builds it again.
  std::erase_if(builtVariants, [this](unsigned features) {
    Program& p = programs[features];
    if (p.sector) return false;
    p.program.Destroy();
    return true;
  });
}

void SurfaceDrawer::Release() {
  for (Program& p : programs) p.program.Destroy();
  builtVariants.clear();
}

// Program p must be the one in use, since glUniform writes to the current program. The values stay
// in it, so views that share a frame number must also share sector and camera.
void SurfaceDrawer::SetSectorUniforms(Program& p, const FrameView& view) {
  const Uniforms& u = p.u;
  iSector* sector = view.sector;
  p.sector = sector;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
  glUniform3f(u.eye, view.eye.x, view.eye.y, view.eye.z);
  glUniform3fv(u.ambient, 1, glm::value_ptr(Vec(sector->GetAmbient())));
  iLight* sun = sector->GetSun();
  // Without a sun, its colour is black and the direction is just a unit vector to fill the
  // uniform.
  glm::vec3 sunDir = sun ? Vec(sun->GetDirection()) : glm::vec3(0, -1, 0);
  glm::vec3 sunColor = sun ? Vec(sun->GetColor()) : glm::vec3(0);
  glUniform3fv(u.sunDir, 1, glm::value_ptr(sunDir));
  glUniform3fv(u.sunColor, 1, glm::value_ptr(sunColor));
  const csFog& fog = sector->GetFog();
  glUniform3fv(u.fogColor, 1, glm::value_ptr(Vec(fog.color)));
  glUniform2fv(u.fogRange, 1, glm::value_ptr(FogRange(fog)));
  glUniform1i(u.texture, kTextureUnit);
  glUniform1i(u.detail, kDetailUnit);
  glUniform3f(u.viewRight, view.right.x, view.right.y, view.right.z);
  glUniform3f(u.viewUp, view.up.x, view.up.y, view.up.z);
  const ParticleNearFade fade = view.settings.NearFade();
  glUniform3f(u.nearFade, fade.start, fade.end, fade.MaxCornerReach(view.scaleY));
  p.frameSet = view.frame;
}

void SurfaceDrawer::SetMeshUniforms(const Uniforms& u, const DrawItem& item,
                                    const FrameView& view) {
  glm::mat4 model = csModelMatrix(item.mesh->GetMovable()->GetTransform());
  glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
  const LightSet& lights = view.lights[item.lights];
  if (lights.count > 0) {
    glUniform4fv(u.lightPos, lights.count, lights.pos);
    glUniform3fv(u.lightColor, lights.count, lights.color);
  }
  // Each bone takes three vec4s, so 20 bones send 60 vectors.
  if (item.bones) glUniform4fv(u.bones, item.boneCount * 3, item.bones);
}

void SurfaceDrawer::SetMaterial(const Uniforms& u, const csRenderMaterial& mat,
                                csTextureCache& textures, bool toLayer) {
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, textures.Get(mat.texture));
  if (mat.detailTexture) {
    glActiveTexture(GL_TEXTURE0 + kDetailUnit);
    glBindTexture(GL_TEXTURE_2D, textures.Get(mat.detailTexture));
    glUniform1f(u.detailTiling, mat.detailTiling);
  }
  glUniform4f(u.baseColor, mat.baseColor.red, mat.baseColor.green, mat.baseColor.blue,
              mat.baseColor.alpha);
  glUniform1f(u.specular, mat.specular);
  // Culling is set both ways because GL keeps the previous item's choice.
  if (mat.twoSided)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
  SetBlend(mat.blend, toLayer);
}

bool SurfaceDrawer::Draw(const std::vector<DrawItem>& items, const FrameView& view,
                         csTextureCache& textures, bool toLayer, std::string& error) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  Program* program = nullptr;
  // One past the last valid index, so the first item always selects a program.
  unsigned variant = kVariants;
  iMeshWrapper* current = nullptr;
  for (const DrawItem& item : items) {
    if (item.variant != variant) {
      variant = item.variant;
      program = Variant(variant, error);
      if (!program) return false;
      glUseProgram(program->program.Id());
      if (program->frameSet != view.frame) SetSectorUniforms(*program, view);
      // Mesh uniforms belong to a program, so the same mesh under another variant needs them sent
      // again. Neighbouring items with the same mesh and variant reuse them and must therefore
      // share lights and bones.
      current = nullptr;
    }
    if (item.mesh != current) {
      current = item.mesh;
      SetMeshUniforms(program->u, item, view);
    }
    SetMaterial(program->u, *item.material, textures, toLayer);
    glBindVertexArray(item.piece->vao);
    // The far level's indices follow the full ones in the same buffer, so they start at a byte
    // offset: after 300 full indices, at byte 1200.
    if (item.farLevel)
      glDrawElements(GL_TRIANGLES, item.piece->farIndexCount, GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(item.piece->indexCount * sizeof(uint32_t)));
    else
      glDrawElements(GL_TRIANGLES, item.piece->indexCount, GL_UNSIGNED_INT, nullptr);
  }
  return true;
}

}  // namespace kelvox::render
