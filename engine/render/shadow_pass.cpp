/*
 * Picks at most 24 skinned meshes as casters of round shadows, then darkens the lit ground beneath
 * them. GatherBlobCasters fills view.blobCasters, and DrawShadowPass reads that list, so gathering
 * comes first for each view. A caster is one vec4: ground x, ground z, radius, then feet height.
 * ShadeGround walks view.opaque and passes csBlobShadows just the pairs of piece and caster that
 * ShadowFallsOn lets through.
 */
#include "engine/render/shadow_pass.h"

#include <algorithm>

#include "engine/render/scene_values.h"

namespace kelvox::render {

namespace {

constexpr size_t kMaxBlobCasters = 24;     // the nearest to the eye cast them
constexpr float kBlobRadiusShare = 0.45f;  // of the character's widest side
constexpr float kMinBlobRadius = 0.35f;
constexpr float kMaxBlobRadius = 2.0f;
constexpr float kNoFog = 1.0e30f;  // a fog start beyond any view

}  // namespace

void GatherBlobCasters(FrameView& view) {
  std::vector<glm::vec4>& casters = view.blobCasters;
  casters.clear();
  if (!view.settings.blobShadows) return;
  iSector* sector = view.sector;
  for (size_t i = 0, n = sector->GetMeshCount(); i < n; ++i) {
    iMeshWrapper* mesh = sector->GetMesh(i);
    iMeshObject* object = mesh->GetMeshObject();
    if (!object || mesh->IsHidden() || !dynamic_cast<iSkinnedMeshObject*>(object)) continue;
    csBox3 box = mesh->GetWorldBoundingBox();
    if (box.Empty()) continue;
    const csVector3 feet = mesh->GetMovable()->GetTransform().GetOrigin();
    csVector3 size = box.Max() - box.Min();
    // A box 1.8 wide and 0.6 deep gives 0.45 * 1.8 = 0.81; sides under about 0.78 end at 0.35, and
    // those over about 4.44 at 2.0.
    float radius =
        std::clamp(kBlobRadiusShare * std::max(size.x, size.z), kMinBlobRadius, kMaxBlobRadius);
    casters.emplace_back(feet.x, feet.z, radius, feet.y);
  }
  if (casters.size() > kMaxBlobCasters) {
    const csVector3 eye = view.eye;
    auto nearer = [&eye](const glm::vec4& a, const glm::vec4& b) {
      // A caster's y holds world z, hence eye.z; height plays no part in the ranking.
      float da = (a.x - eye.x) * (a.x - eye.x) + (a.y - eye.z) * (a.y - eye.z);
      float db = (b.x - eye.x) * (b.x - eye.x) + (b.y - eye.z) * (b.y - eye.z);
      return da < db;
    };
    // This only partitions: the nearest 24 land in front in no particular order, which is all the
    // resize needs.
    std::nth_element(casters.begin(), casters.begin() + kMaxBlobCasters, casters.end(), nearer);
    casters.resize(kMaxBlobCasters);
  }
}

bool ShadowFallsOn(const glm::vec4& caster, const csBox3& box) {
  // Tests the square round the circle, so a shadow near a box's corner may pass without touching
  // it; that costs a draw, while no real overlap is lost.
  if (caster.x + caster.z < box.Min().x || caster.x - caster.z > box.Max().x ||
      caster.y + caster.z < box.Min().z || caster.y - caster.z > box.Max().z)
    return false;
  return caster.w - csBlobShadows::kFadeHeight <= box.Max().y &&
         caster.w + csBlobShadows::kReachUp >= box.Min().y;
}

namespace {

bool ShadeGround(const FrameView& view, csBlobShadows& shadows, std::string& error) {
  const csFog& fog = view.sector->GetFog();
  // The end is doubled because a small step added to 1e30 would vanish in a float and leave an
  // empty range.
  const glm::vec2 fogRange = fog.enabled ? FogRange(fog) : glm::vec2(kNoFog, 2 * kNoFog);
  const FrameView::Area& a = view.area;
  if (!shadows.Begin({view.viewProj, Vec(view.eye), fogRange, a.x, a.y, a.w, a.h}, error))
    return false;
  for (const DrawItem& item : view.opaque) {
    // Shadows fall on lit ground: the pieces laid out as a grid.
    if (item.piece->rows.count == 0 || item.material->unlit) continue;
    const csReversibleTransform& t = item.mesh->GetMovable()->GetTransform();
    const csBox3 box = csTransformBox(item.piece->box, t);
    for (const glm::vec4& caster : view.blobCasters)
      if (ShadowFallsOn(caster, box)) shadows.Shade(*item.piece, t, caster);
  }
  shadows.End();
  return true;
}

}  // namespace

bool DrawShadowPass(const FrameView& view, csBlobShadows& shadows, std::string& error) {
  if (view.blobCasters.empty()) return true;
  const bool ok = ShadeGround(view, shadows, error);
  // Runs after a failed pass too, so later drawing to the window stays within the area either way.
  if (!view.offScreen) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.area.x, view.area.y, view.area.w, view.area.h);
  }
  return ok;
}

}  // namespace kelvox::render
