// "pcdefaultcamera": the camera of a world or of the player. Draws the 3D
// view every frame; without a mesh it stays at its start position, with one
// it follows the mesh in one of three modes.
#pragma once

#include "engine/api/clock.h"
#include "engine/api/collide.h"
#include "engine/api/graphics.h"
#include "engine/api/scene.h"
#include "engine/api/sound.h"
#include "engine/api/view.h"
#include "entity/api/pc/camera.h"
#include "entity/api/pc/zonemanager.h"
#include "entity/pc/camera_zone.h"
#include "entity/pc/pc_common.h"

class celPcDefaultCamera
    : public celPcCommon<celPcDefaultCamera, iPcDefaultCamera, iCelTimerListener>,
      public kelvox::entity::CameraPlacement {
 public:
  explicit celPcDefaultCamera(iObjectRegistry* reg);
  ~celPcDefaultCamera() override { Detach(); }

  const char* GetName() const override { return "pcdefaultcamera"; }
  bool SetZoneManager(iPcZoneManager* zonemgr, bool point, const char* region,
                      const char* start) override;
  void SetMode(CameraMode m) override;
  CameraMode GetMode() const override { return mode; }
  void NextMode() override { SetMode(static_cast<CameraMode>((mode + 1) % camera_mode_count)); }
  csVector3 GetEyePosition() const override { return eye; }
  bool WorldToScreen(const csVector3& world, float& x, float& y) override;
  void Shake(float amplitude, float seconds) override;
  void Detach() override;
  void DumpState(nlohmann::json& entity) override;

  // Puts the camera at a start position (the zone manager calls this).
  void PlaceAt(iCameraPosition* start) override;
  // Draws the view (view callback).
  void TickEveryFrame() override;

  // Where the eye is and what it looks at after the last frame.
  const csVector3& GetEye() const { return eye; }
  const csVector3& GetTarget() const { return target; }
  iSector* GetSector() const { return sector; }

 private:
  // Moves the eye after the entity's mesh; false when there is none to follow.
  bool Follow(float seconds);
  // Keeps the eye out of walls between it and `focus`, and above the ground.
  csVector3 Unblocked(const csVector3& focus, const csVector3& wanted, iMeshWrapper* self);
  // The offset of the eye that a shake gives it now, and the shake's progress.
  csVector3 ShakeOffset(float seconds);

  csRef<iEngine> engine;
  csRef<iGraphics3D> g3d;
  csRef<iVirtualClock> clock;
  csWeakRef<iSndSysEffects> sounds;  // heard from where the camera is
  csRef<iView> view;
  csWeakRef<iPcZoneManager> zoneManager;  // a sibling's or the world's
  csWeakRef<iSector> sector;              // cleared when its region goes
  csVector3 eye, target;
  // The unobstructed eye, smoothed: walls and hills cut it short each frame
  // without dragging the smoothing along.
  csVector3 followEye, followTarget;
  bool snap = true;  // the next frame jumps instead of gliding
  // A shake of the eye: its size, how long it lasts and how far it is.
  float shakeAmplitude = 0, shakeSeconds = 0, shakeElapsed = 0;
  bool drawing = false;
  CameraMode mode = thirdperson;
};
