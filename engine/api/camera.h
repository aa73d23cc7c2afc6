// The eye of a 3D view: a camera in a sector. The scene owns cameras and
// loads start positions into them; the renderer draws what they see.
#pragma once

#include <cstdint>

#include "engine/api/math.h"
#include "engine/api/ref.h"
#include "engine/api/scene.h"

// The eye: its sector and its transform (camera space is "this", the world
// "other"). The camera looks along its own −Z with +Y up, like an entity.
struct iCamera : public virtual iBase {
  SCF_INTERFACE(iCamera, 1, 0, 0)
  virtual iSector* GetSector() const = 0;
  virtual void SetSector(iSector* sector) = 0;
  virtual csReversibleTransform& GetTransform() = 0;
  virtual void SetTransform(const csReversibleTransform& t) = 0;
  virtual csVector3 GetPosition() const = 0;
  virtual void SetPosition(const csVector3& pos) = 0;
  // Turns the camera so it looks from where it is at `target`, with world
  // +Y as up (a target straight above or below keeps the current turn).
  virtual void LookAt(const csVector3& target) = 0;
  // Vertical field of view in degrees.
  virtual float GetFOV() const = 0;
  virtual void SetFOV(float degrees) = 0;
  // Nothing nearer or farther than these distances is drawn.
  virtual float GetNearClip() const = 0;
  virtual float GetFarClip() const = 0;
  virtual void SetClipDistances(float nearClip, float farClip) = 0;
  // Counts the changes made through the setters above (not those made
  // through GetTransform's reference).
  virtual uint32_t GetCameraNumber() const = 0;
};

csPtr<iCamera> csCreateCamera();
