#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/projection.h"

namespace {

constexpr GLint kTextureUnit = 0;
constexpr GLint kDetailUnit = 1;
constexpr const char* kGLSLVersion = "#version 330 core\n";

// Characters' round shadows.
constexpr size_t kMaxBlobCasters = 24;     // the nearest to the eye cast them
constexpr float kBlobRadiusShare = 0.45f;  // of the character's widest side
constexpr float kMinBlobRadius = 0.35f;
constexpr float kMaxBlobRadius = 2.0f;
constexpr float kNoFog = 1.0e30f;  // a fog start beyond any view
// A placed model whose box spans less than this many pixels from its centre
// is drawn at its far level where it has one (engine/loader/far_level.h):
// its cells are then a few pixels, and its outline keeps within them.
constexpr float kFarPlacedModelPixels = 24.0f;

bool blobShadows = true;
bool smoothEdges = false;
bool particleLayerOn = true;
bool detailTextures = true;
bool nearParticleFade = true;

glm::vec3 Vec(const csColor& c) { return {c.red, c.green, c.blue}; }
// Where the fog starts and ends, never an empty range.
glm::vec2 FogRange(const csFog& fog) { return {fog.start, std::max(fog.end, fog.start + 1e-3f)}; }
glm::vec3 Vec(const csVector3& v) { return {v.x, v.y, v.z}; }

// `toLayer`: into the particle layer, whose alpha keeps how much of the
// scene still shows through (each piece takes its share away).
void SetBlend(csBlendMode mode, bool toLayer) {
  if (mode == csBlendMode::Opaque) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  const GLenum dst = mode == csBlendMode::Alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE;
  glBlendFuncSeparate(GL_SRC_ALPHA, dst, toLayer ? GL_ZERO : GL_SRC_ALPHA, dst);
}

}  // namespace

csSceneRenderer::SurfaceProgram* csSceneRenderer::Variant(unsigned features, std::string& error) {
  SurfaceProgram& p = surfaces[features];
  if (p.program.Id()) return &p;
  std::string prelude = kGLSLVersion;
  if (unsigned lights = features >> kLightShift)
    prelude += "#define POINT_LIGHTS " + std::to_string(lights) + "\n";
  if (features & kDetail) prelude += "#define DETAIL\n";
  if (features & kFog) prelude += "#define FOG\n";
  if (features & kUnlit) prelude += "#define UNLIT\n";
  if (features & kSpecular) prelude += "#define SPECULAR\n";
  if (features & kVertexLit) prelude += "#define VERTEX_LIT\n";
  if (features & kBillboard) prelude += "#define BILLBOARD\n";
  if (unsigned skin = features & kSkinMask) {
    const int bones = skin == kSkinOne ? 1 : skin == kSkinTwo ? 2 : 4;
    prelude += "#define SKINNED\n#define MAX_BONES " + std::to_string(kMaxSkinBones) +
               "\n#define SKIN_BONES " + std::to_string(bones) + "\n";
  }
  prelude += kSurfaceLighting;
  if (!p.program.Build("surface", kSurfaceVertexShader, kSurfaceFragmentShader, error, prelude))
    return nullptr;
  GLuint id = p.program.Id();
  auto u = [id](const char* name) { return glGetUniformLocation(id, name); };
  p.u = {u("uModel"),     u("uViewProj"), u("uTexture"),    u("uDetail"),   u("uDetailTiling"),
         u("uBaseColor"), u("uSpecular"), u("uEye"),        u("uAmbient"),  u("uSunDir"),
         u("uSunColor"),  u("uLightPos"), u("uLightColor"), u("uFogColor"), u("uFogRange"),
         u("uViewRight"), u("uViewUp"),   u("uNearFade"),   u("uBones")};
  p.frameSet = 0;
  builtVariants.push_back(features);
  return &p;
}

void csSceneRenderer::DropVariantsOfGoneWorlds() {
  std::erase_if(builtVariants, [this](unsigned features) {
    SurfaceProgram& p = surfaces[features];
    if (p.sector) return false;
    p.program.Destroy();
    return true;
  });
}

void csSceneRenderer::Release() {
  target.Release();
  meshes.Release();
  skins.Release();
  for (SurfaceProgram& p : surfaces) p.program.Destroy();
  builtVariants.clear();
  sky.Release();
  edges.Release();
  particleLayer.Release();
  shadows.Release();
}

bool csSceneRenderer::Draw(iCamera* camera, const csRect& viewport, int surfaceW, int surfaceH,
                           float scale, csTicks now, csTextureCache& frameTextures,
                           bool windowDepthCleared, std::string& error) {
  if (!camera) return false;
  iSector* sector = camera->GetSector();
  int w = viewport.xmax - viewport.xmin, h = viewport.ymax - viewport.ymin;
  if (!sector || w <= 0 || h <= 0) return true;
  ++frame;
  // What died since the last frame gives its GL objects back.
  meshes.Prune();
  skins.Prune();
  DropVariantsOfGoneWorlds();
  textures = &frameTextures;

  const csReversibleTransform& eyeTransform = camera->GetTransform();
  glm::mat4 proj = csProjectionMatrix(camera->GetFOV(), static_cast<float>(w) / h,
                                      camera->GetNearClip(), camera->GetFarClip());
  frameViewProj = proj * csViewMatrix(eyeTransform);
  frameScaleX = proj[0][0];
  frameScaleY = proj[1][1];
  framePixelsPerUnit = frameScaleY * 0.5f * static_cast<float>(h) * std::min(scale, 1.0f);
  frameNear = camera->GetNearClip();
  frameEye = eyeTransform.GetOrigin();
  frameRight = eyeTransform.GetThis2Other() * csVector3(1, 0, 0);
  frameUp = eyeTransform.GetThis2Other() * csVector3(0, 1, 0);
  frameForward = eyeTransform.GetThis2Other() * csVector3(0, 0, -1);
  frameSector = sector;
  Collect(sector, csFrustum(frameViewProj), frameEye, now);

  // Scaled or smoothed drawing goes to an off-screen target first; without
  // one straight to the window.
  const int glY = surfaceH - viewport.ymax;  // GL counts rows from the bottom
  int drawW = w, drawH = h;
  if (scale < 1.0f) {
    drawW = std::max(1, static_cast<int>(std::lround(w * scale)));
    drawH = std::max(1, static_cast<int>(std::lround(h * scale)));
  }
  const bool offScreen = (scale < 1.0f || smoothEdges) && target.Ensure(drawW, drawH);
  if (offScreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, drawW, drawH);
    glDisable(GL_SCISSOR_TEST);
  } else {
    drawW = w;
    drawH = h;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport.xmin, glY, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.xmin, glY, w, h);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  // Stencil goes with depth: one fill of the packed buffer, no masking.
  glStencilMask(0xFF);
  glClearStencil(0);
  // The window's depth may have been cleared a moment ago (a software
  // rasteriser pays for every clear in full); a target of our own never is.
  const GLbitfield depthStencil =
      windowDepthCleared && !offScreen ? 0 : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  const csSky& skySettings = sector->GetSky();
  if (skySettings.enabled && skySettings.texture) {
    // A textured sky covers every pixel nothing else does.
    if (depthStencil) glClear(depthStencil);
  } else {
    // The dome leaves what has the ground's colour alone to this clear; a
    // software rasteriser fills the colour with the depth, tile by tile.
    const csFog& fog = sector->GetFog();
    const csColor bg = skySettings.enabled ? skySettings.ground
                       : fog.enabled       ? fog.color
                                           : csColor();
    glClearColor(bg.red, bg.green, bg.blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | depthStencil);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  // Opaque pieces front to back, whatever their shader: near pieces fill the
  // depth buffer first and every pixel behind them is skipped before it is
  // shaded, which is what a software rasteriser pays for. A shader change
  // costs far less than shading a pixel twice. What stands on the ground
  // goes before the ground itself: a ground piece's box reaches under the
  // eye, so it would come first, and be shaded where characters and props
  // cover it.
  std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    const bool groundA = a.piece->rows.count > 0, groundB = b.piece->rows.count > 0;
    if (groundA != groundB) return groundB;
    return a.distance2 != b.distance2 ? a.distance2 < b.distance2 : a.variant < b.variant;
  });
  bool ok = DrawItems(opaque, false, error);
  if (ok && !blobCasters.empty()) {
    ok = offScreen ? DrawShadows(0, 0, drawW, drawH, error)
                   : DrawShadows(viewport.xmin, glY, w, h, error);
    if (!offScreen) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(viewport.xmin, glY, w, h);
    }
  }
  if (ok && skySettings.enabled) {
    glm::mat4 rotation = csViewMatrix(eyeTransform);
    rotation[3] = glm::vec4(0, 0, 0, 1);
    ok = sky.Draw(skySettings, sector->GetSun(), proj * rotation, *textures, error);
  }
  if (ok && !blended.empty())
    ok = offScreen ? DrawBlended(target.fbo, 0, 0, drawW, drawH, error)
                   : DrawBlended(0, viewport.xmin, glY, w, h, error);

  if (offScreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(viewport.xmin, glY, w, h);
    std::string smoothError;
    if (!smoothEdges || !edges.Draw(target.color, drawW, drawH, smoothError)) {
      // Without the smoothing pass the scene is copied as it is; the
      // failure is still reported (once, by the caller).
      if (!smoothError.empty() && ok) {
        ok = false;
        error = smoothError;
      }
      glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, drawW, drawH, viewport.xmin, glY, viewport.xmin + w, glY + h,
                        GL_COLOR_BUFFER_BIT, GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
  }

  // Leave GL as the 2D pass expects to find it at the latest.
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
  glViewport(0, 0, surfaceW, surfaceH);
  frameSector = nullptr;
  return ok;
}

bool csSceneRenderer::DrawShadows(int x, int y, int w, int h, std::string& error) {
  const csFog& fog = frameSector->GetFog();
  const glm::vec2 fogRange = fog.enabled ? FogRange(fog) : glm::vec2(kNoFog, 2 * kNoFog);
  if (!shadows.Begin({frameViewProj, Vec(frameEye), fogRange, x, y, w, h}, error)) return false;
  for (const DrawItem& item : opaque) {
    // Shadows fall on lit ground: the pieces laid out as a grid.
    if (item.piece->rows.count == 0 || item.material->unlit) continue;
    const csReversibleTransform& t = item.mesh->GetMovable()->GetTransform();
    const csBox3 box = csTransformBox(item.piece->box, t);
    for (const glm::vec4& caster : blobCasters)
      if (ShadowFallsOn(caster, box)) shadows.Shade(*item.piece, t, caster);
  }
  shadows.End();
  return true;
}

bool csSceneRenderer::DrawBlended(GLuint fbo, int x, int y, int w, int h, std::string& error) {
  std::sort(blended.begin(), blended.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance2 > b.distance2; });
  glDepthMask(GL_FALSE);
  const bool toLayer = particleLayerOn && frameParticleCover >= csParticleLayer::kWorthFromCover &&
                       particleLayer.Begin(fbo, x, y, w, h, frameParticleCover);
  bool ok = DrawItems(blended, toLayer, error);
  if (toLayer && !particleLayer.Compose(fbo, x, y, w, h, error)) ok = false;
  glDepthMask(GL_TRUE);
  return ok;
}

void csSceneRenderer::Collect(iSector* sector, const csFrustum& frustum, const csVector3& eye,
                              csTicks now) {
  opaque.clear();
  blended.clear();
  meshLights.clear();
  frameParticleCover = 0;
  GatherBlobCasters(sector, eye);
  const unsigned fog = sector->GetFog().enabled ? unsigned{kFog} : 0u;
  for (size_t i = 0, n = sector->GetMeshCount(); i < n; ++i) {
    iMeshWrapper* mesh = sector->GetMesh(i);
    iMeshObject* object = mesh->GetMeshObject();
    if (!object || mesh->IsHidden()) continue;
    csBox3 box = mesh->GetWorldBoundingBox();
    // A mesh with no geometry yet (particles before their first frame)
    // gets its frame first and is judged by the box it has then.
    if (!box.Empty() && !frustum.MayContain(box)) continue;
    object->NextFrame(now, mesh->GetMovable());
    if (box.Empty()) {
      box = mesh->GetWorldBoundingBox();
      if (box.Empty() || !frustum.MayContain(box)) continue;
    }
    if (CollectSkinned(sector, mesh, object, frustum, eye, fog)) continue;
    const csGpuMesh& gpu = meshes.Get(object);
    const std::vector<csRenderMesh>& sources = object->GetRenderMeshes();
    const csReversibleTransform& t = mesh->GetMovable()->GetTransform();
    meshLights.emplace_back();
    PickLights(sector, box, meshLights.back());
    const int lights = static_cast<int>(meshLights.size() - 1);
    const unsigned lit = static_cast<unsigned>(meshLights.back().count) << kLightShift;
    const bool far = PixelRadius(box) < kFarPlacedModelPixels;
    bool several = gpu.pieces.size() > 1;
    for (size_t p = 0; p < gpu.pieces.size() && p < sources.size(); ++p) {
      const csGpuPiece& piece = gpu.pieces[p];
      if (piece.indexCount == 0) continue;
      if (piece.HasLod()) {
        float d = (t.This2Other(piece.lodCentre) - eye).Norm();
        if (d < piece.lodNear || d >= piece.lodFar) continue;
      }
      csBox3 pieceBox = several ? csTransformBox(piece.box, t) : box;
      if (several && !frustum.MayContain(pieceBox)) continue;
      const csRenderMaterial& mat = sources[p].material;
      unsigned variant = mat.unlit ? (kUnlit | fog) : (lit | fog);
      if (mat.detailTexture && detailTextures) variant |= kDetail;
      if (!mat.unlit && mat.specular > 0) variant |= kSpecular;
      if (!mat.unlit && piece.lightPerVertex) variant |= kVertexLit;
      if (piece.billboards) {
        variant |= kBillboard;
        const csVector3 localEye = t.Other2This(eye);
        if (mat.blend == csBlendMode::Alpha)
          billboardOrder.BackToFront(piece, sources[p], localEye);
        if (mat.blend != csBlendMode::Opaque) {
          const csVector3 localForward = t.GetThis2Other().GetTranspose() * frameForward;
          frameParticleCover += csBillboardCover(sources[p], localEye, localForward, frameScaleX,
                                                 frameScaleY, frameNear, NearFade());
        }
      }
      DrawItem item{mesh, &piece, &mat, pieceBox.SquaredDistance(eye), variant, lights};
      item.farLevel = far && piece.farIndexCount > 0;
      (mat.blend == csBlendMode::Opaque ? opaque : blended).push_back(item);
    }
  }
}

float csSceneRenderer::PixelRadius(const csBox3& worldBox) const {
  const float centreDistance = (worldBox.GetCenter() - frameEye).Norm();
  return framePixelsPerUnit * 0.5f * (worldBox.Max() - worldBox.Min()).Norm() /
         std::max(centreDistance, frameNear);
}

void csSceneRenderer::SetBlobShadows(bool on) { blobShadows = on; }
void csSceneRenderer::SetSmoothEdges(bool on) { smoothEdges = on; }
bool csSceneRenderer::SmoothEdges() { return smoothEdges; }
void csSceneRenderer::SetParticleLayer(bool on) { particleLayerOn = on; }
void csSceneRenderer::SetDetailTextures(bool on) { detailTextures = on; }
void csSceneRenderer::SetNearParticleFade(bool on) { nearParticleFade = on; }
kelvox::render::ParticleNearFade csSceneRenderer::NearFade() {
  return nearParticleFade ? kelvox::render::ParticleNearFade::On()
                          : kelvox::render::ParticleNearFade::Off();
}

void csSceneRenderer::GatherBlobCasters(iSector* sector, const csVector3& eye) {
  blobCasters.clear();
  if (!blobShadows) return;
  for (size_t i = 0, n = sector->GetMeshCount(); i < n; ++i) {
    iMeshWrapper* mesh = sector->GetMesh(i);
    iMeshObject* object = mesh->GetMeshObject();
    if (!object || mesh->IsHidden() || !dynamic_cast<iSkinnedMeshObject*>(object)) continue;
    csBox3 box = mesh->GetWorldBoundingBox();
    if (box.Empty()) continue;
    const csVector3 feet = mesh->GetMovable()->GetTransform().GetOrigin();
    csVector3 size = box.Max() - box.Min();
    float radius =
        std::clamp(kBlobRadiusShare * std::max(size.x, size.z), kMinBlobRadius, kMaxBlobRadius);
    blobCasters.emplace_back(feet.x, feet.z, radius, feet.y);
  }
  if (blobCasters.size() > kMaxBlobCasters) {
    auto nearer = [&eye](const glm::vec4& a, const glm::vec4& b) {
      float da = (a.x - eye.x) * (a.x - eye.x) + (a.y - eye.z) * (a.y - eye.z);
      float db = (b.x - eye.x) * (b.x - eye.x) + (b.y - eye.z) * (b.y - eye.z);
      return da < db;
    };
    std::nth_element(blobCasters.begin(), blobCasters.begin() + kMaxBlobCasters, blobCasters.end(),
                     nearer);
    blobCasters.resize(kMaxBlobCasters);
  }
}

bool csSceneRenderer::ShadowFallsOn(const glm::vec4& caster, const csBox3& box) {
  if (caster.x + caster.z < box.Min().x || caster.x - caster.z > box.Max().x ||
      caster.y + caster.z < box.Min().z || caster.y - caster.z > box.Max().z)
    return false;
  return caster.w - csBlobShadows::kFadeHeight <= box.Max().y &&
         caster.w + csBlobShadows::kReachUp >= box.Min().y;
}

void csSceneRenderer::PickLights(iSector* sector, const csBox3& worldBox, LightSet& out) {
  // The nearest few point lights that reach the mesh at all.
  struct Pick {
    iLight* light;
    float closeness;  // (distance / radius) squared
  };
  Pick picks[kMaxPointLightsPerMesh];
  int count = 0;
  for (size_t i = 0, n = sector->GetLightCount(); i < n; ++i) {
    iLight* light = sector->GetLight(i);
    if (light->GetType() != csLightType::Point) continue;
    float r = light->GetCutoffDistance();
    float d2 = worldBox.SquaredDistance(light->GetCenter());
    if (!(r > 0) || d2 >= r * r) continue;
    Pick pick{light, d2 / (r * r)};
    if (count < kMaxPointLightsPerMesh) {
      picks[count++] = pick;
    } else {
      Pick* worst = std::max_element(picks, picks + count, [](const Pick& a, const Pick& b) {
        return a.closeness < b.closeness;
      });
      if (pick.closeness < worst->closeness) *worst = pick;
    }
  }
  out.count = count;
  for (int i = 0; i < count; ++i) {
    const csVector3& c = picks[i].light->GetCenter();
    const csColor& col = picks[i].light->GetColor();
    float* p = out.pos + i * 4;
    float* k = out.color + i * 3;
    p[0] = c.x;
    p[1] = c.y;
    p[2] = c.z;
    p[3] = picks[i].light->GetCutoffDistance();
    k[0] = col.red;
    k[1] = col.green;
    k[2] = col.blue;
  }
}

void csSceneRenderer::SetSectorUniforms(SurfaceProgram& p) {
  const SurfaceUniforms& u = p.u;
  iSector* sector = frameSector;
  p.sector = sector;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(frameViewProj));
  glUniform3f(u.eye, frameEye.x, frameEye.y, frameEye.z);
  glUniform3fv(u.ambient, 1, glm::value_ptr(Vec(sector->GetAmbient())));
  iLight* sun = sector->GetSun();
  glm::vec3 sunDir = sun ? Vec(sun->GetDirection()) : glm::vec3(0, -1, 0);
  glm::vec3 sunColor = sun ? Vec(sun->GetColor()) : glm::vec3(0);
  glUniform3fv(u.sunDir, 1, glm::value_ptr(sunDir));
  glUniform3fv(u.sunColor, 1, glm::value_ptr(sunColor));
  const csFog& fog = sector->GetFog();
  glUniform3fv(u.fogColor, 1, glm::value_ptr(Vec(fog.color)));
  glUniform2fv(u.fogRange, 1, glm::value_ptr(FogRange(fog)));
  glUniform1i(u.texture, kTextureUnit);
  glUniform1i(u.detail, kDetailUnit);
  glUniform3f(u.viewRight, frameRight.x, frameRight.y, frameRight.z);
  glUniform3f(u.viewUp, frameUp.x, frameUp.y, frameUp.z);
  const kelvox::render::ParticleNearFade fade = NearFade();
  glUniform3f(u.nearFade, fade.start, fade.end, fade.MaxCornerReach(frameScaleY));
  p.frameSet = frame;
}

bool csSceneRenderer::DrawItems(const std::vector<DrawItem>& items, bool toLayer,
                                std::string& error) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  SurfaceProgram* program = nullptr;
  unsigned variant = kVariants;
  iMeshWrapper* current = nullptr;
  for (const DrawItem& item : items) {
    if (item.variant != variant) {
      variant = item.variant;
      program = Variant(variant, error);
      if (!program) return false;
      glUseProgram(program->program.Id());
      if (program->frameSet != frame) SetSectorUniforms(*program);
      current = nullptr;
    }
    const SurfaceUniforms& u = program->u;
    if (item.mesh != current) {
      current = item.mesh;
      glm::mat4 model = csModelMatrix(current->GetMovable()->GetTransform());
      glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
      const LightSet& lights = meshLights[item.lights];
      if (lights.count > 0) {
        glUniform4fv(u.lightPos, lights.count, lights.pos);
        glUniform3fv(u.lightColor, lights.count, lights.color);
      }
      if (item.bones) glUniform4fv(u.bones, item.boneCount * 3, item.bones);
    }
    const csRenderMaterial& mat = *item.material;
    glActiveTexture(GL_TEXTURE0 + kTextureUnit);
    glBindTexture(GL_TEXTURE_2D, textures->Get(mat.texture));
    if (mat.detailTexture) {
      glActiveTexture(GL_TEXTURE0 + kDetailUnit);
      glBindTexture(GL_TEXTURE_2D, textures->Get(mat.detailTexture));
      glUniform1f(u.detailTiling, mat.detailTiling);
    }
    glUniform4f(u.baseColor, mat.baseColor.red, mat.baseColor.green, mat.baseColor.blue,
                mat.baseColor.alpha);
    glUniform1f(u.specular, mat.specular);
    if (mat.twoSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    SetBlend(mat.blend, toLayer);
    glBindVertexArray(item.piece->vao);
    if (item.farLevel)
      glDrawElements(GL_TRIANGLES, item.piece->farIndexCount, GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(item.piece->indexCount * sizeof(uint32_t)));
    else
      glDrawElements(GL_TRIANGLES, item.piece->indexCount, GL_UNSIGNED_INT, nullptr);
  }
  return true;
}
