#pragma once

#include "entity/api/propclass.h"

// "pcactormove": walking, turning and jumping on top of the linear movement.
struct iPcActorMove : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcActorMove, iCelPropertyClass, 0, 0, 1)
  // Start (true) or stop (false); a repeated start takes the current speeds.
  virtual void Forward(bool start) = 0;
  virtual void Backward(bool start) = 0;
  virtual void RotateLeft(bool start) = 0;
  virtual void RotateRight(bool start) = 0;
  virtual bool IsMovingForward() const = 0;
  virtual bool IsMovingBackward() const = 0;
  virtual bool IsRotatingLeft() const = 0;
  virtual bool IsRotatingRight() const = 0;
  // Jumps with the jumping velocity, only from the ground.
  virtual void Jump() = 0;
  virtual void SetMovementSpeed(float speed) = 0;
  virtual float GetMovementSpeed() const = 0;
  virtual void SetRunningSpeed(float speed) = 0;
  virtual float GetRunningSpeed() const = 0;
  virtual void SetRotationSpeed(float speed) = 0;
  virtual float GetRotationSpeed() const = 0;
  virtual void SetJumpingVelocity(float speed) = 0;
  virtual float GetJumpingVelocity() const = 0;
  // Cycles the camera of the entity to its next mode.
  virtual void ToggleCameraMode() = 0;
};
