// The scene renderer's way with skeletal meshes: the model's bind pose,
// uploaded once and shared by its instances, posed in the vertex shader by
// each mesh's bone palette.
#include <algorithm>

#include "engine/render/scene_renderer.h"

using namespace kelvox::render;

namespace {

// A model whose box spans less than this many pixels from its centre is
// drawn at its coarser level where it has one: its finer triangles would
// be a pixel or two each, which a software rasteriser pays for by the
// triangle, not by the pixel.
constexpr float kFarSkinnedModelPixels = 64.0f;

}  // namespace

bool csSceneRenderer::CollectSkinned(iMeshWrapper* mesh, iMeshObject* object,
                                     const csFrustum& frustum, unsigned fog) {
  if (!view.settings.gpuSkinning) return false;
  csRef<iSkinnedMeshObject> skinned = scfQueryInterface<iSkinnedMeshObject>(object);
  iSkinnedGeometry* geometry = skinned ? skinned->GetSkinnedGeometry() : nullptr;
  if (!geometry) return false;
  const int bones = geometry->GetPaletteSize();
  if (bones > kMaxSkinBones) return false;
  // NextFrame has just posed it: judge it by the box of this pose, tighter
  // than the box of every pose it was culled by. Its pieces share that box;
  // their bind-pose boxes say nothing of the pose.
  csBox3 box = csTransformBox(skinned->GetPoseBoundingBox(), mesh->GetMovable()->GetTransform());
  if (box.Empty() || !frustum.MayContain(box)) return true;
  const csSkinCache::Model& model = skins.Get(geometry);
  const std::vector<csGpuPiece>& pieces = model.pieces;
  // The shader blends as many bones as the most any vertex has.
  const unsigned skin = model.bonesPerVertex <= 1   ? kSkinOne
                        : model.bonesPerVertex == 2 ? kSkinTwo
                                                    : kSkinFour;
  const std::vector<csRenderMesh>& sources = geometry->GetBindMeshes();
  const unsigned lit = static_cast<unsigned>(PickLights(box).count) << kLightShift;
  const int lights = static_cast<int>(view.lights.size() - 1);
  const float distance2 = box.SquaredDistance(view.eye);
  const bool far = PixelRadius(box) < kFarSkinnedModelPixels;
  const float* palette = skinned->GetBonePalette();
  for (size_t p = 0; p < pieces.size() && p < sources.size(); ++p) {
    if (pieces[p].indexCount == 0) continue;
    const csRenderMaterial& mat = sources[p].material;
    unsigned variant = (mat.unlit ? (kUnlit | fog) : (lit | fog)) | skin;
    if (mat.detailTexture) variant |= kDetail;
    if (!mat.unlit && mat.specular > 0) variant |= kSpecular;
    const bool farLevel = far && pieces[p].farIndexCount > 0;
    DrawItem item{mesh, &pieces[p], &mat, distance2, variant, lights, palette, bones, farLevel};
    (mat.blend == csBlendMode::Opaque ? view.opaque : view.blended).push_back(item);
  }
  return true;
}
