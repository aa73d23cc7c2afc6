// Fuzzes the Cal3D model loader with damaged model files. A small valid
// model in Cal3D's binary formats (two bones, one submesh, a material and
// four animations) is written once per process; each input replaces one of
// its files: the first byte picks which (skeleton, mesh, material or the
// walk animation), the rest are that file's bytes, binary or XML (the
// loader tells them apart by their content). The model is then loaded as
// the game loads it. A failure must come with an error naming a file of the
// model; a success is placed in a sector and plays every animation for a
// few frames while skinning, so that whatever the checks let through and
// Cal3D cannot take crashes here, and every posed vertex must lie in the
// box the sprite works out from its bones for the pose. (Its box of every
// pose holds each animation on its own; blends of damaged animations, a
// bone flipped half a turn against another, may stray from it.)
//
//   cal3d_model_fuzz -max_total_time=300 -rss_limit_mb=4096 \
//       -malloc_limit_mb=2048 -max_len=4096 CORPUS
//
// Seed CORPUS with the tiny model's own files (tests/engine/cal3d_tiny_model.h),
// binary and XML, each behind its selector byte: 0 skeleton, 1 mesh,
// 2 material, 3 walk.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/appframework.h"
#include "engine/api/cal3d.h"
#include "engine/api/clock.h"
#include "engine/api/image.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "engine/cal3d/cal3d_loader.h"
#include "engine/cal3d/cal3d_sprite.h"
#include "engine/scene/render_mesh.h"
#include "tests/engine/cal3d_tiny_model.h"

namespace {

constexpr unsigned kStepMs = 10;
// Frames drawn with each animation playing.
constexpr int kFramesPerAnimation = 3;
constexpr float kActionFade = 0.05f;
// The sprite walks this far each frame, so the walk blends in by speed.
constexpr float kWalkStep = 0.01f;
constexpr std::string_view kDataRoot = "/this/";
constexpr const char* kCfgPath = "/this/tiny.cfg";
constexpr size_t kAnimationCount = 4;

// The files an input can replace, by its first byte (modulo their count),
// each with what a model that loads must have of it. Cal3D's code is not
// instrumented, so these checks are also what tells the fuzzer which file
// a good input replaced: without them it would keep one seed of the four.
struct Replaceable {
  const char* file;
  bool (*loaded)(const csCal3DModel& model);
};
const Replaceable kReplaceable[] = {
    {"tiny.csf",
     [](const csCal3DModel& m) {
       return !m.core->getCoreSkeleton()->getVectorRootCoreBoneId().empty();
     }},
    {"tiny.cmf", [](const csCal3DModel& m) { return m.vertexCount > 0 && m.triangleCount > 0; }},
    {"tiny.crf", [](const csCal3DModel& m) { return !m.materials.empty(); }},
    {"walk.caf", [](const csCal3DModel& m) { return m.animationNames.size() == kAnimationCount; }},
};
constexpr size_t kReplaceableCount = std::size(kReplaceable);

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const char* bytes, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes, std::streamsize(size));
}

// The tiny model mounted as /this, and a headless engine to place it in.
struct FuzzWorld {
  FuzzWorld() : model(false) {
    const std::string dataDir = "--data-dir=" + model.Dir();
    const std::string fixedStep = "--fixed-step=" + std::to_string(kStepMs);
    const char* argv[] = {"cal3d_model_fuzz", "--video=null", fixedStep.c_str(), dataDir.c_str(),
                          nullptr};
    std::string error;
    reg = csInitializer::CreateEnvironment(4, argv, error);
    if (!reg || !csInitializer::RequestPlugins(
                    reg, CS_REQUEST_PLUGIN("crystalspace.kernel.vfs", iVFS),
                    CS_REQUEST_PLUGIN("crystalspace.graphic.image.io.multiplexer", iImageIO),
                    CS_REQUEST_PLUGIN("crystalspace.engine.3d", iEngine), CS_REQUEST_END))
      std::abort();
    engine = csQueryRegistry<iEngine>(reg);
    clock = csQueryRegistry<iVirtualClock>(reg);
    if (!engine || !clock) std::abort();
    sector = engine->CreateSector("fuzz");
    for (const Replaceable& r : kReplaceable)
      originals.push_back(FileBytes(model.Dir() + "/" + r.file));
  }

  TinyCal3DModel model;
  iObjectRegistry* reg = nullptr;
  csRef<iEngine> engine;
  csRef<iVirtualClock> clock;
  iSector* sector = nullptr;
  std::vector<std::string> originals;
};

FuzzWorld& World() {
  static FuzzWorld world;
  return world;
}

void DrawFrames(FuzzWorld& w, iMeshWrapper* mesh, int frames, bool walking) {
  for (int i = 0; i < frames; ++i) {
    w.clock->Advance();
    iMovable* movable = mesh->GetMovable();
    if (walking) movable->SetPosition(movable->GetPosition() + csVector3(kWalkStep, 0, 0));
    mesh->GetMeshObject()->NextFrame(w.clock->GetCurrentTicks(), movable);
  }
}

// An error is "<file of the model>: <what is wrong>".
bool NamesAFile(const std::string& error) {
  size_t colon = error.find(": ");
  return error.compare(0, kDataRoot.size(), kDataRoot) == 0 && colon != std::string::npos &&
         colon + 2 < error.size();
}

// The renderer draws every index it is given: each must name a vertex.
void CheckRenderMeshes(iMeshObject* object) {
  for (const csRenderMesh& piece : object->GetRenderMeshes())
    for (auto index : piece.indices)
      if (static_cast<size_t>(index) >= piece.vertices.size()) std::abort();
}

// Rounding: the boxes and Cal3D's skinning sum the same terms in other
// orders; this part of the largest coordinate is allowed between them.
constexpr float kBoundsRounding = 1e-4f;

bool Holds(const csBox3& box, const csVector3& p) {
  float scale = 1.0f;
  for (int i = 0; i < 3; ++i)
    scale = std::fmax(scale, std::fmax(std::fabs(box.Min(i)), std::fabs(box.Max(i))));
  const float e = kBoundsRounding * scale;
  for (int i = 0; i < 3; ++i)
    if (p[i] < box.Min(i) - e || p[i] > box.Max(i) + e) return false;
  return true;
}

// Every finite posed vertex lies in the pose's box.
void CheckBounds(iMeshObject* object) {
  csRef<iSkinnedMeshObject> skinned(scfQueryInterface<iSkinnedMeshObject>(object));
  if (!skinned) std::abort();
  const csBox3 pose = skinned->GetPoseBoundingBox();
  for (const csRenderMesh& piece : object->GetRenderMeshes())
    for (const csRenderVertex& v : piece.vertices)
      if (v.position.IsFinite() && !Holds(pose, v.position)) std::abort();
}

void PlayEverything(FuzzWorld& w, csCal3DModel model) {
  if (model.vertexCount == 0 || model.triangleCount == 0) std::abort();
  csRef<csSpriteCal3DFactory> factory;
  factory.AttachNew(
      csPtr<csSpriteCal3DFactory>(new csSpriteCal3DFactory(w.reg, kCfgPath, std::move(model))));
  csRef<iMeshObject> sprite(factory->NewInstance());
  csRef<iMeshWrapper> mesh(w.engine->CreateMeshWrapper(sprite, "sprite", w.sector, {}));
  csRef<iSpriteCal3DState> state(scfQueryInterface<iSpriteCal3DState>(sprite));
  if (!mesh || !state) std::abort();
  CheckRenderMeshes(sprite);
  for (int a = 0; a < state->GetAnimCount(); ++a) {
    const char* name = state->GetAnimName(a);
    if (!state->SetAnimCycle(name, 1.0f)) std::abort();
    DrawFrames(w, mesh, kFramesPerAnimation, false);
    CheckBounds(sprite);
  }
  DrawFrames(w, mesh, kFramesPerAnimation, true);
  for (int a = 0; a < state->GetAnimCount(); ++a) {
    if (!state->SetAnimAction(state->GetAnimName(a), kActionFade, kActionFade)) std::abort();
    DrawFrames(w, mesh, kFramesPerAnimation, true);
  }
  CheckRenderMeshes(sprite);
  w.engine->RemoveMesh(mesh);
}

}  // namespace

// Cal3D's XML animation reader leaks what it had read of a file it refuses;
// that is its leak, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:CalLoader::loadXmlCoreAnimation\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size == 0) return 0;
  FuzzWorld& w = World();
  const size_t which = bytes[0] % kReplaceableCount;
  const Replaceable& replaced = kReplaceable[which];
  const std::string path = w.model.Dir() + "/" + replaced.file;
  WriteBytes(path, reinterpret_cast<const char*>(bytes + 1), size - 1);

  csCal3DModel model;
  std::string error;
  std::vector<std::string> warnings;
  if (csLoadCal3DModel(w.reg, kCfgPath, model, error, warnings)) {
    if (!replaced.loaded(model)) std::abort();
    PlayEverything(w, std::move(model));
  } else if (!NamesAFile(error)) {
    std::abort();
  }
  const std::string& original = w.originals[which];
  WriteBytes(path, original.data(), original.size());
  return 0;
}
