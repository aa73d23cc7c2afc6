// "pcactormove": walking, turning and jumping.
#pragma once

#include "entity/api/pc/actormove.h"
#include "entity/pc/pc_common.h"

class celPcActorMove : public celPcCommon<celPcActorMove, iPcActorMove> {
 public:
  explicit celPcActorMove(iObjectRegistry* reg) : celPcCommon(reg) {}

  const char* GetName() const override { return "pcactormove"; }
  void Forward(bool start) override { forward = start, backward = start ? false : backward; }
  void Backward(bool start) override { backward = start, forward = start ? false : forward; }
  void RotateLeft(bool start) override { left = start, right = start ? false : right; }
  void RotateRight(bool start) override { right = start, left = start ? false : left; }
  bool IsMovingForward() const override { return forward; }
  bool IsMovingBackward() const override { return backward; }
  bool IsRotatingLeft() const override { return left; }
  bool IsRotatingRight() const override { return right; }
  void Jump() override {}
  void SetMovementSpeed(float s) override { movementSpeed = s; }
  float GetMovementSpeed() const override { return movementSpeed; }
  void SetRunningSpeed(float s) override { runningSpeed = s; }
  float GetRunningSpeed() const override { return runningSpeed; }
  void SetRotationSpeed(float s) override { rotationSpeed = s; }
  float GetRotationSpeed() const override { return rotationSpeed; }
  void SetJumpingVelocity(float s) override { jumpingVelocity = s; }
  float GetJumpingVelocity() const override { return jumpingVelocity; }
  void ToggleCameraMode() override {}

 private:
  bool forward = false, backward = false, left = false, right = false;
  float movementSpeed = 2, runningSpeed = 5, rotationSpeed = 1.75f, jumpingVelocity = 6;
};
