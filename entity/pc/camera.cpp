#include "entity/pc/camera.h"

#include <cmath>

#include "entity/api/pc/mesh.h"

namespace {

// Distances behind and heights above the feet of the followed mesh.
struct ModeShape {
  const char* name;
  float right;       // eye and look point to the right of the mesh
  float behind;      // eye distance behind the mesh
  float above;       // eye height above the feet
  float lookAhead;   // the point looked at, ahead of the feet
  float lookHeight;  // and its height
};
constexpr ModeShape kModes[] = {
    // Over the right shoulder: what lies straight ahead is seen beside the
    // character instead of behind it.
    {"thirdperson", 0.7f, 3.6f, 1.7f, 1.0f, 0.9f},
    {"firstperson", 0.0f, -0.2f, 1.1f, 4.0f, 1.0f},
    {"farchase", 0.0f, 9.0f, 4.5f, 2.0f, 0.6f},
};

constexpr float kFollowRate = 6.0f;      // 1/s: how fast the eye catches up
constexpr float kMinAboveGround = 0.6f;  // the eye never comes closer to the ground
constexpr float kWallMargin = 0.3f;      // kept between the eye and a wall behind it
constexpr float kGroundProbe = 50.0f;    // how far up and down the ground is searched
// A shake swings the eye a few times a second on each axis, at rates that
// do not line up, so it reads as a jolt rather than a wobble.
constexpr float kShakeRates[3] = {37.0f, 29.0f, 23.0f};
constexpr int kDrawFlags = CSDRAW_3DGRAPHICS | CSDRAW_CLEARSCREEN | CSDRAW_CLEARZBUFFER;

}  // namespace

celPcDefaultCamera::celPcDefaultCamera(iObjectRegistry* reg)
    : celPcCommon(reg),
      engine(csQueryRegistry<iEngine>(reg)),
      g3d(csQueryRegistry<iGraphics3D>(reg)),
      clock(csQueryRegistry<iVirtualClock>(reg)) {
  if (engine && g3d) view = csCreateView(engine, g3d);
  csRef<iSndSysEffects> effects(csQueryRegistry<iSndSysEffects>(reg));
  sounds = effects;
  if (pl) {
    pl->CallbackEveryFrame(this, CEL_EVENT_VIEW);
    drawing = true;
  }
}

void celPcDefaultCamera::Detach() {
  if (drawing && pl) pl->RemoveCallbackEveryFrame(this, CEL_EVENT_VIEW);
  drawing = false;
}

bool celPcDefaultCamera::SetZoneManager(iPcZoneManager* zonemgr, bool point, const char* region,
                                        const char* start) {
  zoneManager = zonemgr;
  if (!zonemgr) return false;
  if (!point) return true;
  auto* starts = dynamic_cast<kelvox::entity::ZoneStarts*>(zonemgr);
  iCameraPosition* position = nullptr;
  if (!starts || starts->FindStart(region, start, position) != CEL_ZONEERROR_OK) return false;
  PlaceAt(position);
  return true;
}

void celPcDefaultCamera::SetMode(CameraMode m) {
  if (m < 0 || m >= camera_mode_count) return;
  mode = m;
  snap = true;
}

void celPcDefaultCamera::PlaceAt(iCameraPosition* start) {
  if (!start || !start->GetSector()) return;
  sector = start->GetSector();
  csReversibleTransform t = start->GetTransform();
  eye = t.GetOrigin();
  target = t.This2Other(csVector3(0, 0, -1));
  snap = true;
  if (view) start->Load(view->GetCamera());
}

csVector3 celPcDefaultCamera::Unblocked(const csVector3& focus, const csVector3& wanted,
                                        iMeshWrapper* self) {
  csVector3 result = wanted;
  csRef<iCollideSystem> collide(csQueryRegistry<iCollideSystem>(object_reg));
  if (!collide) return result;
  csCollisionFilter filter;
  filter.kinds = CS_COLLIDE_STATIC;
  filter.ignoreMesh = self;
  csSweepHit hit;
  csVector3 path = wanted - focus;
  float length = path.Norm();
  if (length > 0 && collide->CollideRay(focus, wanted, filter, hit)) {
    float keep = std::fmax(hit.fraction * length - kWallMargin, 0.0f);
    result = focus + path * (keep / length);
  }
  csVector3 top(result.x, std::fmax(result.y, focus.y) + kGroundProbe, result.z);
  csVector3 bottom(result.x, result.y - kGroundProbe, result.z);
  if (collide->CollideRay(top, bottom, filter, hit))
    result.y = std::fmax(result.y, hit.point.y + kMinAboveGround);
  return result;
}

bool celPcDefaultCamera::Follow(float seconds) {
  csRef<iPcMesh> pcmesh(celQueryPropertyClassEntity<iPcMesh>(entity));
  iMeshWrapper* mesh = pcmesh ? pcmesh->GetMesh() : nullptr;
  if (!mesh || mesh->GetMovable()->GetSectors().empty()) return false;
  iMovable* movable = mesh->GetMovable();
  sector = movable->GetSectors().front();

  const csReversibleTransform& t = movable->GetTransform();
  csVector3 feet = t.GetOrigin();
  csVector3 forward = t.GetThis2Other() * csVector3(0, 0, -1);
  forward.y = 0;
  float flat = forward.Norm();
  forward = flat > 0 ? forward / flat : csVector3(0, 0, -1);

  const ModeShape& shape = kModes[mode];
  csVector3 right(-forward.z, 0, forward.x);
  csVector3 side = right * shape.right;
  csVector3 wantedEye = feet + side - forward * shape.behind + csVector3(0, shape.above, 0);
  csVector3 wantedTarget =
      feet + side + forward * shape.lookAhead + csVector3(0, shape.lookHeight, 0);
  if (snap || mode == firstperson) {
    followEye = wantedEye;
    followTarget = wantedTarget;
  } else {
    float blend = 1.0f - std::exp(-kFollowRate * seconds);
    followEye += (wantedEye - followEye) * blend;
    followTarget += (wantedTarget - followTarget) * blend;
    // The eye rises and sinks after a jump, but the point looked at keeps
    // the character's height, so the character stays in the picture.
    followTarget.y = wantedTarget.y;
  }
  snap = false;
  target = followTarget;
  csVector3 head = feet + side + csVector3(0, shape.lookHeight, 0);
  eye = mode == firstperson ? followEye : Unblocked(head, followEye, mesh);
  // Never below the feet either, whatever the collision world says.
  eye.y = std::fmax(eye.y, feet.y + kMinAboveGround);
  eye += ShakeOffset(seconds);
  return true;
}

void celPcDefaultCamera::Shake(float amplitude, float seconds) {
  if (!(amplitude > 0) || !(seconds > 0)) return;
  shakeAmplitude = amplitude;
  shakeSeconds = seconds;
  shakeElapsed = 0;
}

csVector3 celPcDefaultCamera::ShakeOffset(float seconds) {
  if (shakeElapsed >= shakeSeconds) return csVector3(0, 0, 0);
  shakeElapsed += seconds;
  float left = std::fmax(0.0f, 1.0f - shakeElapsed / shakeSeconds);
  float size = shakeAmplitude * left * left;
  return csVector3(std::sin(kShakeRates[0] * shakeElapsed), std::sin(kShakeRates[1] * shakeElapsed),
                   std::sin(kShakeRates[2] * shakeElapsed)) *
         size;
}

bool celPcDefaultCamera::WorldToScreen(const csVector3& world, float& x, float& y) {
  return view && view->WorldToScreen(world, x, y);
}

void celPcDefaultCamera::TickEveryFrame() {
  float seconds = clock ? clock->GetElapsedSeconds() : 0.0f;
  bool following = Follow(seconds);
  if (!view || !sector) return;
  // The view's camera is placed whether or not anything is drawn, so that
  // what is on screen is known with every driver.
  iCamera* camera = view->GetCamera();
  if (following) {
    camera->SetSector(sector);
    camera->SetPosition(eye);
    camera->LookAt(target);
    if (sounds) sounds->SetListener(eye, target - eye, csVector3(0, 1, 0));
  } else if (camera->GetSector() != sector) {
    camera->SetSector(sector);
  }
  if (g3d && g3d->BeginDraw(kDrawFlags)) view->Draw();
}

void celPcDefaultCamera::DumpState(nlohmann::json& out) {
  out["camera"] = {{"mode", kModes[mode].name}};
}
