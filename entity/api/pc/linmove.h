#pragma once

#include "engine/api/math.h"
#include "entity/api/propclass.h"

struct iSector;
struct iPcMesh;
struct iPcCollisionDetection;

// "pclinearmovement": moves the entity's mesh by velocity every frame, with
// collision and gravity once InitCD was called.
struct iPcLinearMovement : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcLinearMovement, iCelPropertyClass, 0, 0, 1)
  // Turns on collision and gravity with a body box above a legs box. An
  // entity with collision on stands still while its mesh is hidden.
  virtual bool InitCD(const csVector3& body, const csVector3& legs, const csVector3& shift,
                      iPcCollisionDetection* pcCollDet = nullptr) = 0;
  // Places the entity: position (its feet), Y rotation, sector.
  virtual void SetPosition(const csVector3& pos, float yrot, iSector* sector) = 0;
  virtual void GetLastPosition(csVector3& pos, float& yrot, iSector*& sector) = 0;
  virtual csVector3 GetPosition() = 0;
  virtual float GetYRotation() = 0;
  virtual iSector* GetSector() = 0;
  // Velocity in the entity's own frame (forward is −Z).
  virtual void SetVelocity(const csVector3& vel) = 0;
  virtual csVector3 GetVelocity() const = 0;
  // Turns at −angvel.y radians a second about Y.
  virtual void SetAngularVelocity(const csVector3& angvel) = 0;
  // Turns until the Y rotation `yrot` is reached, the shorter way round.
  virtual void SetAngularVelocity(const csVector3& angvel, const csVector3& yrot) = 0;
  virtual csVector3 GetAngularVelocity() const = 0;
  // Follows another entity's mesh instead of moving on its own.
  virtual void SetAnchor(iPcMesh* anchor) = 0;
  virtual bool IsOnGround() const = 0;
  // Downward acceleration (units per second squared) of an entity with
  // collision on; an entity moving by its velocity alone never falls.
  virtual void SetGravity(float gravity) = 0;
  virtual float GetGravity() const = 0;
  // An entity moving by its velocity alone keeps the height over the ground
  // it had when placed, looking for the ground up to `reach` below it; 0
  // (the default) keeps it flying straight.
  virtual void SetGroundFollow(float reach) = 0;
  virtual float GetGroundFollow() const = 0;
  // Adds an upward speed (jumps); only meaningful with collision on.
  virtual void AddVerticalVelocity(float speed) = 0;
};
