#include "engine/cal3d/cal3d_bind_pose.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kRows = 3;
constexpr int kRowStride = 4;

// The influences of one Cal3D vertex as the renderer takes them: the
// heaviest few, scaled to keep the vertex's total weight when more had to
// go. A vertex with no bones follows `unboundEntry` (the identity).
csSkinInfluences KeptInfluences(const std::vector<CalCoreSubmesh::Influence>& all,
                                int unboundEntry) {
  csSkinInfluences out;
  if (all.empty()) {
    out.bone[0] = static_cast<uint16_t>(unboundEntry);
    out.weight[0] = 1.0f;
    return out;
  }
  CalCoreSubmesh::Influence kept[kMaxBonesPerVertex];
  const size_t count = std::min(all.size(), static_cast<size_t>(kMaxBonesPerVertex));
  std::partial_sort_copy(
      all.begin(), all.end(), kept, kept + count,
      [](const CalCoreSubmesh::Influence& a, const CalCoreSubmesh::Influence& b) {
        return std::fabs(a.weight) > std::fabs(b.weight);
      });
  float total = 0, keptTotal = 0;
  for (const CalCoreSubmesh::Influence& i : all) total += i.weight;
  for (size_t i = 0; i < count; ++i) keptTotal += kept[i].weight;
  const float scale = all.size() > count && keptTotal != 0 ? total / keptTotal : 1.0f;
  for (size_t i = 0; i < count; ++i) {
    out.bone[i] = static_cast<uint16_t>(
        std::clamp(kept[i].boneId, 0, static_cast<int>(std::numeric_limits<uint16_t>::max())));
    out.weight[i] = kept[i].weight * scale;
  }
  return out;
}

// The submesh at Cal3D's coarsest level of detail, as CalSubmesh::setLodLevel(0)
// makes it: the last lodCount vertices merged (each into its collapseId,
// followed while that has merged too), the triangles their merges remove
// left off the end. Empty when the submesh has no levels. The data has been
// validated: every collapseId names an earlier vertex.
std::vector<uint32_t> CoarsestFaces(CalCoreSubmesh& core) {
  std::vector<uint32_t> out;
  const std::vector<CalCoreSubmesh::Vertex>& vertices = core.getVectorVertex();
  const std::vector<CalCoreSubmesh::Face>& faces = core.getVectorFace();
  const int lodCount = core.getLodCount();
  if (lodCount <= 0) return out;
  const size_t kept = vertices.size() - static_cast<size_t>(lodCount);
  size_t faceCount = faces.size();
  for (size_t v = kept; v < vertices.size(); ++v)
    faceCount -= static_cast<size_t>(vertices[v].faceCollapseCount);
  out.reserve(faceCount * 3);
  for (size_t f = 0; f < faceCount; ++f)
    for (CalIndex id : faces[f].vertexId) {
      size_t v = static_cast<size_t>(id);
      while (v >= kept) v = static_cast<size_t>(vertices[v].collapseId);
      out.push_back(static_cast<uint32_t>(v));
    }
  return out;
}

}  // namespace

csCal3DBindPose::csCal3DBindPose(const csCal3DModel& model) {
  CalCoreSkeleton* skeleton = model.core->getCoreSkeleton();
  boneCount = skeleton ? static_cast<int>(skeleton->getVectorCoreBone().size()) : 0;
  // Every vertex's box under the entry it follows; the identity entry sits
  // after the bones.
  std::vector<csBox3> boxes(static_cast<size_t>(boneCount) + 1);
  for (size_t m = 0; m < model.meshIds.size(); ++m) {
    CalCoreMesh* mesh = model.core->getCoreMesh(model.meshIds[m]);
    for (int s = 0; mesh && s < mesh->getCoreSubmeshCount(); ++s)
      AddSubmesh(model, static_cast<int>(m), s, boxes);
  }
  paletteSize = boneCount + (unbound ? 1 : 0);
  for (int entry = 0; entry < paletteSize; ++entry) {
    const csBox3& box = boxes[entry];
    if (!box.Empty()) boneBoxes.push_back({entry, box.GetCenter(), box.GetSize() * 0.5f});
  }
}

void csCal3DBindPose::AddSubmesh(const csCal3DModel& model, int meshIndex, int submeshIndex,
                                 std::vector<csBox3>& boxes) {
  CalCoreSubmesh* core =
      model.core->getCoreMesh(model.meshIds[meshIndex])->getCoreSubmesh(submeshIndex);
  const std::vector<CalCoreSubmesh::Vertex>& vertices = core->getVectorVertex();
  const auto& maps = core->getVectorVectorTextureCoordinate();
  csRenderMesh piece;
  std::vector<csSkinInfluences> skin;
  piece.vertices.resize(vertices.size());
  skin.reserve(vertices.size());
  for (size_t v = 0; v < vertices.size(); ++v) {
    const CalCoreSubmesh::Vertex& src = vertices[v];
    csRenderVertex& out = piece.vertices[v];
    out.position = csVector3(src.position.x, src.position.y, src.position.z);
    out.normal = csVector3(src.normal.x, src.normal.y, src.normal.z);
    if (!maps.empty() && v < maps[0].size()) out.uv = csVector2(maps[0][v].u, maps[0][v].v);
    if (src.vectorInfluence.empty()) unbound = true;
    skin.push_back(KeptInfluences(src.vectorInfluence, boneCount));
    // Bounds count every influence, not only those the renderer keeps.
    float positive = 0, negative = 0;
    for (const CalCoreSubmesh::Influence& i : src.vectorInfluence) {
      (i.weight > 0 ? positive : negative) += std::fabs(i.weight);
      if (i.weight != 0 && i.boneId >= 0 && i.boneId < boneCount)
        boxes[i.boneId].AddBoundingVertex(out.position);
    }
    if (src.vectorInfluence.empty()) {
      boxes[boneCount].AddBoundingVertex(out.position);
      positive = 1.0f;
    }
    minPositive = std::min(minPositive, positive);
    maxPositive = std::max(maxPositive, positive);
    minNegative = std::min(minNegative, negative);
    maxNegative = std::max(maxNegative, negative);
  }
  for (const CalCoreSubmesh::Face& f : core->getVectorFace())
    for (CalIndex id : f.vertexId) piece.indices.push_back(static_cast<uint32_t>(id));
  piece.farIndices = CoarsestFaces(*core);
  // The submesh's material: its thread in material set 0.
  int material = model.core->getCoreMaterialId(core->getCoreMaterialThreadId(), 0);
  if (material >= 0 && static_cast<size_t>(material) < model.materials.size())
    piece.material = model.materials[material];
  meshes.push_back(std::move(piece));
  influences.push_back(std::move(skin));
  parts.push_back({meshIndex, submeshIndex});
}

std::vector<float> csCal3DBindPose::IdentityPalette() const {
  std::vector<float> palette(static_cast<size_t>(paletteSize) * kPaletteStride, 0.0f);
  for (int entry = 0; entry < paletteSize; ++entry)
    for (int r = 0; r < kRows; ++r) palette[entry * kPaletteStride + r * kRowStride + r] = 1.0f;
  return palette;
}

void csCal3DBindPose::FillPalette(CalSkeleton* skeleton, float* palette) const {
  std::vector<CalBone*>& bones = skeleton->getVectorBone();
  const int n = std::min(boneCount, static_cast<int>(bones.size()));
  for (int b = 0; b < n; ++b) {
    // Cal3D moves a vertex by v * M + t, its vector-times-matrix product
    // being the matrix's rows dxd*, dyd*, dzd* dotted with v.
    const CalMatrix& m = bones[b]->getTransformMatrix();
    const CalVector& t = bones[b]->getTranslationBoneSpace();
    float* p = palette + static_cast<size_t>(b) * kPaletteStride;
    p[0] = m.dxdx, p[1] = m.dxdy, p[2] = m.dxdz, p[3] = t.x;
    p[4] = m.dydx, p[5] = m.dydy, p[6] = m.dydz, p[7] = t.y;
    p[8] = m.dzdx, p[9] = m.dzdy, p[10] = m.dzdz, p[11] = t.z;
  }
}

csBox3 csCal3DBindPose::Bounds(const float* palette) const {
  // A posed vertex is its bones' moves of it, weighted: with weights that
  // add up to one (none negative) it lies within the hull of those bones'
  // moved boxes.
  csBox3 box;
  for (const BoneBox& bone : boneBoxes) {
    const float* p = palette + static_cast<size_t>(bone.entry) * kPaletteStride;
    csVector3 centre, half;
    for (int r = 0; r < kRows; ++r) {
      const float* row = p + r * kRowStride;
      centre[r] = row[0] * bone.centre.x + row[1] * bone.centre.y + row[2] * bone.centre.z + row[3];
      half[r] = std::fabs(row[0]) * bone.half.x + std::fabs(row[1]) * bone.half.y +
                std::fabs(row[2]) * bone.half.z;
    }
    box.AddBoundingVertex(centre - half);
    box.AddBoundingVertex(centre + half);
  }
  if (box.Empty() || (minPositive == 1.0f && maxPositive == 1.0f && maxNegative == 0.0f))
    return box;
  // Otherwise the vertex is p times a point of the box less n times
  // another, p and n its total positive and negative weight: the extremes
  // lie at the corners of their ranges.
  csBox3 reach;
  for (float p : {minPositive, maxPositive})
    for (float n : {minNegative, maxNegative}) {
      reach.AddBoundingVertex(box.Min() * p - box.Max() * n);
      reach.AddBoundingVertex(box.Max() * p - box.Min() * n);
    }
  return reach;
}
