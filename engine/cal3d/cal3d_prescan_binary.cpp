// The binary formats, read the way Cal3D 0.11's CalLoader reads them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/cal3d/cal3d_prescan.h"
#include "engine/cal3d/cal3d_validate.h"

namespace {

constexpr size_t kMagicBytes = 4;
constexpr int32_t kEarliestVersion = 699;  // the versions Cal3D 0.11 reads
constexpr int32_t kLatestVersion = 1100;
constexpr size_t kIntBytes = 4;
constexpr size_t kSmallestString = kIntBytes + 1;  // length, then at least the NUL
// A bone: name, translation, rotation, both again in bone space, parent,
// child count, children.
constexpr size_t kBoneTransformBytes = (3 + 4 + 3 + 4) * kIntBytes;
constexpr size_t kSmallestBone = kSmallestString + kBoneTransformBytes + 2 * kIntBytes;
// A submesh: material thread and five counts, then its vertices, springs
// and faces. A vertex: position, normal, two collapse ints, its texture
// coordinates, influence count, influences, and a weight when the submesh
// has springs.
constexpr size_t kSubmeshHeaderBytes = 6 * kIntBytes;
constexpr size_t kVertexFixedBytes = 8 * kIntBytes;
constexpr size_t kTextureCoordinateBytes = 2 * kIntBytes;
constexpr size_t kInfluenceBytes = 2 * kIntBytes;
constexpr size_t kSpringBytes = 4 * kIntBytes;
constexpr size_t kFaceBytes = 3 * kIntBytes;
// A material: three RGBA colours and the shininess, then its maps.
constexpr size_t kMaterialColoursBytes = 3 * 4 + kIntBytes;
// A track: bone, keyframe count, keyframes of a time, translation, rotation.
constexpr size_t kKeyframeBytes = (1 + 3 + 4) * kIntBytes;
constexpr size_t kSmallestTrack = 2 * kIntBytes + kKeyframeBytes;

constexpr char kSkeletonMagic[] = "CSF";
constexpr char kMeshMagic[] = "CMF";
constexpr char kMaterialMagic[] = "CRF";
constexpr char kAnimationMagic[] = "CAF";

// Reads a file front to back, in Cal3D's byte order (the host's).
class BinaryReader {
 public:
  explicit BinaryReader(const std::string& bytes) : bytes(bytes) {}

  // True when the file starts with `magic` and a version Cal3D reads.
  bool Header(const char* magic) {
    int32_t version = 0;
    return Left() >= kMagicBytes && std::memcmp(bytes.data(), magic, kMagicBytes) == 0 &&
           Skip(kMagicBytes) && Int(version) && version >= kEarliestVersion &&
           version <= kLatestVersion;
  }
  bool Int(int32_t& value) { return Take(&value, sizeof value); }
  bool Float(float& value) { return Take(&value, sizeof value); }
  bool Skip(size_t count) {
    if (count > Left()) return false;
    at += count;
    return true;
  }
  // A string: its length, NUL included, then its bytes, a NUL among them.
  bool String() {
    int32_t length = 0;
    if (!Int(length) || length < 1 || static_cast<size_t>(length) > Left()) return false;
    bool terminated = std::memchr(bytes.data() + at, '\0', static_cast<size_t>(length));
    at += static_cast<size_t>(length);
    return terminated;
  }
  // A count of items of at least `itemBytes` bytes each: all of them must
  // fit in what is left of the file (an item of no bytes still counts one).
  bool Count(int32_t& count, size_t itemBytes) { return Int(count) && Fits(count, itemBytes); }
  bool Fits(int32_t count, size_t itemBytes) const {
    return count >= 0 && static_cast<size_t>(count) <= Left() / std::max<size_t>(itemBytes, 1);
  }
  size_t Left() const { return bytes.size() - at; }

 private:
  bool Take(void* value, size_t size) {
    if (size > Left()) return false;
    std::memcpy(value, bytes.data() + at, size);
    at += size;
    return true;
  }

  const std::string& bytes;
  size_t at = 0;
};

bool Refuse(std::string& why, const std::string& what) {
  why = what;
  return false;
}

bool ScanSkeleton(BinaryReader& in, std::string& why) {
  int32_t count = 0;
  if (!in.Count(count, kSmallestBone)) return Refuse(why, "the bone count is out of range");
  csCal3DBoneTree tree;
  tree.parents.resize(static_cast<size_t>(count));
  tree.children.resize(static_cast<size_t>(count));
  for (int32_t id = 0; id < count; ++id) {
    const std::string bone = "bone " + std::to_string(id);
    int32_t parent = 0, childCount = 0;
    if (!in.String()) return Refuse(why, bone + " has a damaged name");
    if (!in.Skip(kBoneTransformBytes) || !in.Int(parent) || !in.Count(childCount, kIntBytes))
      return Refuse(why, bone + " is cut short");
    tree.parents[id] = parent;
    tree.children[id].resize(static_cast<size_t>(childCount));
    for (int& child : tree.children[id]) {
      int32_t read = 0;
      if (!in.Int(read)) return Refuse(why, bone + " is cut short");
      child = read;
    }
  }
  return csValidateCal3DBoneTree(tree, why);
}

bool ScanSubmesh(BinaryReader& in, const std::string& submesh, std::string& why) {
  int32_t thread = 0, vertexCount = 0, faceCount = 0, lodCount = 0, springCount = 0,
          coordinateSets = 0;
  if (!in.Int(thread) || !in.Int(vertexCount) || !in.Int(faceCount) || !in.Int(lodCount) ||
      !in.Int(springCount) || !in.Count(coordinateSets, 1))
    return Refuse(why, submesh + " is cut short or has too many texture coordinate sets");
  // Cal3D makes room for every count before it reads what they count.
  const size_t vertexBytes =
      kVertexFixedBytes + static_cast<size_t>(coordinateSets) * kTextureCoordinateBytes;
  if (!in.Fits(vertexCount, vertexBytes + kIntBytes))
    return Refuse(why, submesh + ": bad vertex count");
  if (!in.Fits(faceCount, kFaceBytes)) return Refuse(why, submesh + ": bad face count");
  if (!in.Fits(springCount, kSpringBytes)) return Refuse(why, submesh + ": bad spring count");
  const size_t weightBytes = springCount > 0 ? kIntBytes : 0;
  for (int32_t v = 0; v < vertexCount; ++v) {
    int32_t influences = 0;
    if (!in.Skip(vertexBytes) || !in.Count(influences, kInfluenceBytes) ||
        !in.Skip(static_cast<size_t>(influences) * kInfluenceBytes + weightBytes))
      return Refuse(why, submesh + ": vertex " + std::to_string(v) + " is cut short");
  }
  if (!in.Skip(static_cast<size_t>(springCount) * kSpringBytes))
    return Refuse(why, submesh + ": the springs are cut short");
  for (int32_t f = 0; f < faceCount * 3; ++f) {
    int32_t vertex = 0;
    if (!in.Int(vertex)) return Refuse(why, submesh + ": the faces are cut short");
    if (vertex < 0 || vertex >= vertexCount)
      return Refuse(why, submesh + ": a face names a vertex it does not have");
  }
  return true;
}

bool ScanMesh(BinaryReader& in, std::string& why) {
  int32_t count = 0;
  if (!in.Count(count, kSubmeshHeaderBytes))
    return Refuse(why, "the submesh count is out of range");
  for (int32_t s = 0; s < count; ++s)
    if (!ScanSubmesh(in, "submesh " + std::to_string(s), why)) return false;
  return true;
}

bool ScanMaterial(BinaryReader& in, std::string& why) {
  int32_t maps = 0;
  if (!in.Skip(kMaterialColoursBytes) || !in.Count(maps, kSmallestString))
    return Refuse(why, "the map count is out of range");
  for (int32_t m = 0; m < maps; ++m)
    if (!in.String()) return Refuse(why, "map " + std::to_string(m) + " has a damaged name");
  return true;
}

bool ScanAnimation(BinaryReader& in, std::string& why) {
  float duration = 0;
  int32_t tracks = 0;
  if (!in.Float(duration) || !in.Count(tracks, kSmallestTrack))
    return Refuse(why, "the track count is out of range");
  for (int32_t t = 0; t < tracks; ++t) {
    const std::string track = "track " + std::to_string(t);
    int32_t bone = 0, keys = 0;
    if (!in.Int(bone) || bone < 0) return Refuse(why, track + " has a bad bone");
    if (!in.Count(keys, kKeyframeBytes) || keys == 0)
      return Refuse(why, track + ": bad keyframe count");
    float previous = 0;
    for (int32_t k = 0; k < keys; ++k) {
      float time = 0;
      if (!in.Float(time) || !in.Skip(kKeyframeBytes - kIntBytes))
        return Refuse(why, track + " is cut short");
      if (k > 0 && time < previous) return Refuse(why, track + ": keyframes out of time order");
      previous = time;
    }
  }
  return true;
}

}  // namespace

bool csPrescanCal3DBinary(csCal3DFileKind kind, const std::string& bytes, std::string& why) {
  BinaryReader in(bytes);
  switch (kind) {
    case csCal3DFileKind::Skeleton:
      return !in.Header(kSkeletonMagic) || ScanSkeleton(in, why);
    case csCal3DFileKind::Mesh:
      return !in.Header(kMeshMagic) || ScanMesh(in, why);
    case csCal3DFileKind::Material:
      return !in.Header(kMaterialMagic) || ScanMaterial(in, why);
    case csCal3DFileKind::Animation:
      return !in.Header(kAnimationMagic) || ScanAnimation(in, why);
  }
  return true;
}
