// The scene renderer's gathering of a frame: the meshes of the sector in
// view, given their frame, split into pieces to draw with the lights that
// reach them.
#include <algorithm>

#include "engine/render/scene_renderer.h"
#include "engine/render/shadow_pass.h"

using namespace kelvox::render;

namespace {

// A placed model whose box spans less than this many pixels from its centre
// is drawn at its far level where it has one (engine/loader/far_level.h):
// its cells are then a few pixels, and its outline keeps within them.
constexpr float kFarPlacedModelPixels = 24.0f;

}  // namespace

void csSceneRenderer::Collect(const csFrustum& frustum, csTicks now) {
  view.opaque.clear();
  view.blended.clear();
  view.lights.clear();
  view.particleCover = 0;
  GatherBlobCasters(view);
  iSector* sector = view.sector;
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
    if (CollectSkinned(mesh, object, frustum, fog)) continue;
    CollectPieces(mesh, object, box, frustum, fog);
  }
}

void csSceneRenderer::CollectPieces(iMeshWrapper* mesh, iMeshObject* object, const csBox3& box,
                                    const csFrustum& frustum, unsigned fog) {
  const csVector3& eye = view.eye;
  const csGpuMesh& gpu = meshes.Get(object);
  const std::vector<csRenderMesh>& sources = object->GetRenderMeshes();
  const csReversibleTransform& t = mesh->GetMovable()->GetTransform();
  const unsigned lit = static_cast<unsigned>(PickLights(box).count) << kLightShift;
  const int lights = static_cast<int>(view.lights.size() - 1);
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
    if (mat.detailTexture && view.settings.detailTextures) variant |= kDetail;
    if (!mat.unlit && mat.specular > 0) variant |= kSpecular;
    if (!mat.unlit && piece.lightPerVertex) variant |= kVertexLit;
    if (piece.billboards) {
      variant |= kBillboard;
      const csVector3 localEye = t.Other2This(eye);
      if (mat.blend == csBlendMode::Alpha) billboardOrder.BackToFront(piece, sources[p], localEye);
      if (mat.blend != csBlendMode::Opaque) {
        const csVector3 localForward = t.GetThis2Other().GetTranspose() * view.forward;
        view.particleCover +=
            csBillboardCover(sources[p], localEye, localForward, view.scaleX, view.scaleY,
                             view.nearClip, view.settings.NearFade());
      }
    }
    DrawItem item{mesh, &piece, &mat, pieceBox.SquaredDistance(eye), variant, lights};
    item.farLevel = far && piece.farIndexCount > 0;
    (mat.blend == csBlendMode::Opaque ? view.opaque : view.blended).push_back(item);
  }
}

float csSceneRenderer::PixelRadius(const csBox3& worldBox) const {
  const float centreDistance = (worldBox.GetCenter() - view.eye).Norm();
  return view.pixelsPerUnit * 0.5f * (worldBox.Max() - worldBox.Min()).Norm() /
         std::max(centreDistance, view.nearClip);
}

LightSet& csSceneRenderer::PickLights(const csBox3& worldBox) {
  // The nearest few point lights that reach the mesh at all.
  struct Pick {
    iLight* light;
    float closeness;  // (distance / radius) squared
  };
  Pick picks[kMaxPointLightsPerMesh];
  int count = 0;
  iSector* sector = view.sector;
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
  LightSet& out = view.lights.emplace_back();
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
  return out;
}
