/*
 * Runs animated mesh instances that share one loaded model. The factory works out the reach box
 * and the walk's ground speed once, when it is built; each sprite then has its own skeleton,
 * animator and bone palette. In a frame the sprite measures its ground speed, runs the animator up
 * to the current tick, and, when drawn, turns the blend into a palette and a box. Posing raises
 * poseVersion, and CPU skinning compares it with skinnedVersion, so vertices are redone only for a
 * new pose.
 */
#include "engine/cal3d/cal3d_sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/api/reporter.h"
#include "engine/cal3d/cal3d_stride.h"

namespace {

// Ground speed is smoothed over about this long, so that uneven frame
// times do not make the walk flicker.
constexpr float kSpeedSmoothing = 0.15f;
// A move faster than this between two frames is a teleport, not a walk.
constexpr float kTeleportSpeed = 40.0f;
// Below this the character is standing.
constexpr float kStandingSpeed = 0.05f;
constexpr float kMsPerSecond = 1000.0f;
// A pose's box grows by this part of the bind pose's largest side on every
// side, for float rounding.
constexpr float kBoundsSlack = 0.01f;
// The box of every pose grows by this part of it on every side: blends of
// animations may take limbs a little past where either animation has them.
constexpr float kReachSlack = 0.05f;

// An empty box comes back as it is: moving its corners apart could turn it into a box around
// nothing.
csBox3 Widened(const csBox3& box, float by) {
  if (box.Empty()) return box;
  return csBox3(box.Min() - csVector3(by, by, by), box.Max() + csVector3(by, by, by));
}

float LargestSide(const csBox3& box) {
  if (box.Empty()) return 0;
  csVector3 size = box.GetSize();
  return std::max({size.x, size.y, size.z});
}

}  // namespace

// ---- Factory ------------------------------------------------------------------------

csSpriteCal3DFactory::csSpriteCal3DFactory(iObjectRegistry* reg, std::string fileName,
                                           csCal3DModel model)
    : fileName(std::move(fileName)),
      model(std::move(model)),
      bind(this->model),
      clock(csQueryRegistry<iVirtualClock>(reg)) {
  // The parameter `model` hides the member and has been moved from, hence `this->model`.
  reach = csCal3DReach(this->model, bind);
  // A reach whose largest side is 2 grows by 0.05 * 2 = 0.1 on every side, so that side becomes
  // 2.2.
  reach = Widened(reach, kReachSlack * LargestSide(reach));
  const std::vector<std::string>& names = this->model.animationNames;
  const auto walk = std::find(names.begin(), names.end(), csCal3DAnimator::kWalkName);
  // The name's place in the list serves as the animation's id. Without a walk, strideSpeed stays
  // 0.
  if (walk != names.end()) {
    std::vector<float> palette = bind.IdentityPalette();
    strideSpeed = kelvox::cal3d::WalkStrideSpeed(
        this->model, static_cast<int>(walk - names.begin()), bind.Bounds(palette.data()));
  }
}

csPtr<iMeshObject> csSpriteCal3DFactory::NewInstance() {
  return csPtr<iMeshObject>(new csSpriteCal3D(this));
}

csPtr<iSpriteCal3DFactoryState> csLoadSpriteCal3DFactory(iObjectRegistry* reg,
                                                         const char* cfgPath) {
  csCal3DModel model;
  std::string error;
  std::vector<std::string> warnings;
  const std::string path = cfgPath ? cfgPath : "";
  bool ok = csLoadCal3DModel(reg, path, model, error, warnings);
  // Warnings go out before the result is looked at, so a failed load reports them as well as its
  // error.
  for (const std::string& w : warnings)
    csReport(reg, CS_REPORTER_SEVERITY_WARNING, kCal3DMsgId, "%s", w.c_str());
  if (!ok) {
    csReport(reg, CS_REPORTER_SEVERITY_ERROR, kCal3DMsgId, "%s", error.c_str());
    return csPtr<iSpriteCal3DFactoryState>(nullptr);
  }
  return csPtr<iSpriteCal3DFactoryState>(new csSpriteCal3DFactory(reg, path, std::move(model)));
}

// ---- Sprite ---------------------------------------------------------------------------

csSpriteCal3D::csSpriteCal3D(csSpriteCal3DFactory* f)
    : factory(f),
      model(std::make_unique<CalModel>(f->Model().core.get())),
      animator(model.get(), f->Model().animationNames, f->StrideSpeed()),
      palette(f->BindPose().IdentityPalette()) {
  for (int id : factory->Model().meshIds) model->attachMesh(id);
  model->setMaterialSet(0);
  // Skinning goes straight into the render geometry; Cal3D's own copy of
  // every vertex (for springs, which these models do not use) would only
  // cost memory.
  model->disableInternalData();
  // The palette still holds the identity, so this is the bind pose's box. The slack taken from it
  // here serves all later poses.
  const csCal3DBindPose& bind = factory->BindPose();
  bounds = bind.Bounds(palette.data());
  slack = kBoundsSlack * LargestSide(bounds);
  bounds = Widened(bounds, slack);
}

csSpriteCal3D::~csSpriteCal3D() = default;

// The first call, or a clock that went back, only sets the starting point. After that a call plays
// just the time since the last one: from 1000 to 1016 is 0.016 s, and a second call at 1016 adds
// nothing, so a frame may call this repeatedly.
void csSpriteCal3D::CatchUp(csTicks now) {
  if (!timeStarted || now < animatedTo) {
    timeStarted = true;
    animatedTo = now;
    return;
  }
  animator.Advance(static_cast<float>(now - animatedTo) / kMsPerSecond);
  animatedTo = now;
}

void csSpriteCal3D::CatchUpToClock() {
  if (iVirtualClock* clock = factory->Clock()) CatchUp(clock->GetCurrentTicks());
}

void csSpriteCal3D::MeasureGroundSpeed(csTicks now, iMovable* movable) {
  if (!movable) return;
  csVector3 pos = movable->GetPosition();
  // Starts measuring afresh and leaves the speed as it was. A non-finite position also clears
  // positionKnown, so it is not used as the start of a distance.
  if (!positionKnown || now < positionTime || !pos.IsFinite()) {
    positionKnown = pos.IsFinite();
    lastPosition = pos;
    positionTime = now;
    return;
  }
  // No time has passed to divide by. lastPosition is kept, so a move made within this tick counts
  // in the next measurement.
  if (now == positionTime) return;
  float dt = static_cast<float>(now - positionTime) / kMsPerSecond;
  // Height is left out: falling or jumping on the spot is not walking.
  float dx = pos.x - lastPosition.x, dz = pos.z - lastPosition.z;
  float raw = std::sqrt(dx * dx + dz * dz) / dt;
  if (raw > kTeleportSpeed) raw = 0;
  float speed = animator.GroundSpeed();
  // Moves towards the raw speed by the share dt / 0.15. At dt = 0.03 that is 0.2, so from 0 with a
  // raw speed of 2 the result is 0.4; a frame of 0.15 s or more takes the raw speed whole.
  speed += (raw - speed) * std::min(1.0f, dt / kSpeedSmoothing);
  // Smoothing alone would only creep towards zero, so a standing character is set to it.
  if (raw < kStandingSpeed && speed < kStandingSpeed) speed = 0;
  animator.SetGroundSpeed(speed);
  lastPosition = pos;
  positionTime = now;
}

void csSpriteCal3D::Advance(csTicks now, iMovable* movable) {
  // Speed first, so that the animator has this frame's speed when it advances.
  MeasureGroundSpeed(now, movable);
  CatchUp(now);
}

void csSpriteCal3D::NextFrame(csTicks now, iMovable* movable) {
  Advance(now, movable);
  Pose();
}

const std::vector<csRenderMesh>& csSpriteCal3D::GetRenderMeshes() {
  if (!posed) Pose();
  if (!skinned || skinnedVersion != poseVersion) Skin();
  return meshes;
}

void csSpriteCal3D::Pose() {
  // The animator must pose the skeleton before the palette is read from it. The box comes from the
  // palette, so it needs no skinned vertices.
  animator.Pose();
  const csCal3DBindPose& bind = factory->BindPose();
  bind.FillPalette(model->getSkeleton(), palette.data());
  posed = true;
  ++poseVersion;
  bounds = Widened(bind.Bounds(palette.data()), slack);
}

void csSpriteCal3D::Skin() {
  const csCal3DBindPose& bind = factory->BindPose();
  if (!skinned) {
    meshes = bind.Meshes();
    size_t largest = 0;
    for (const csRenderMesh& piece : meshes) largest = std::max(largest, piece.vertices.size());
    // Six floats a vertex, three of position and three of normal. One buffer sized for the largest
    // submesh serves them all: 500 vertices take 3000 floats.
    scratch.assign(largest * 6, 0.0f);
  }
  // Marked before the renderer is asked, so if it refuses, the meshes keep their earlier vertices
  // until the next pose.
  skinned = true;
  skinnedVersion = poseVersion;
  CalRenderer* renderer = model->getRenderer();
  const std::vector<csCal3DBindPose::Part>& parts = bind.Parts();
  if (parts.empty() || !renderer->beginRendering()) return;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!renderer->selectMeshSubmesh(parts[i].mesh, parts[i].submesh)) continue;
    std::vector<csRenderVertex>& vertices = meshes[i].vertices;
    int n = std::min(renderer->getVerticesAndNormals(scratch.data()),
                     static_cast<int>(vertices.size()));
    for (int v = 0; v < n; ++v) {
      const float* p = &scratch[static_cast<size_t>(v) * 6];
      vertices[v].position = csVector3(p[0], p[1], p[2]);
      vertices[v].normal = csVector3(p[3], p[4], p[5]);
    }
  }
  renderer->endRendering();
}

bool csSpriteCal3D::SetAnimCycle(const char* name, float weight) {
  // Catching up first keeps time that passed before this call from being played with the new
  // weight.
  CatchUpToClock();
  return animator.SetCycle(name, weight);
}

bool csSpriteCal3D::SetAnimAction(const char* name, float delayIn, float delayOut) {
  CatchUpToClock();
  return animator.SetAction(name, delayIn, delayOut);
}

const char* csSpriteCal3D::GetAnimName(int index) {
  const auto& names = factory->Model().animationNames;
  return index >= 0 && static_cast<size_t>(index) < names.size() ? names[index].c_str() : nullptr;
}

size_t csSpriteCal3D::GetActiveAnimCount() {
  CatchUpToClock();
  return animator.Active().size();
}

const char* csSpriteCal3D::GetActiveAnimName(size_t index) {
  CatchUpToClock();
  // Active() holds animation ids, not names. The clock may have moved since the caller read the
  // count, so the index is checked against the list as it is now.
  const std::vector<int>& active = animator.Active();
  return index < active.size() ? GetAnimName(active[index]) : nullptr;
}

float csSpriteCal3D::GetCycleWeight(const char* name) {
  CatchUpToClock();
  return animator.CycleWeight(animator.Find(name));
}
