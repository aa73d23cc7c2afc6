// "pcactormove": walking, turning and jumping on top of the entity's linear
// movement. Starting a movement sets the linear movement's velocity from the
// current speeds: forward is −Z in the entity's own frame at the movement
// speed; turning left raises the Y rotation (angular velocity −rotation
// speed), turning right lowers it. Forward and backward (and left and right)
// held together cancel out.
#pragma once

#include "entity/api/pc/actormove.h"
#include "entity/api/pc/linmove.h"
#include "entity/pc/pc_common.h"

class celPcActorMove : public celPcCommon<celPcActorMove, iPcActorMove> {
 public:
  explicit celPcActorMove(iObjectRegistry* reg) : celPcCommon(reg) {}

  const char* GetName() const override { return "pcactormove"; }
  void Forward(bool start) override;
  void Backward(bool start) override;
  void RotateLeft(bool start) override;
  void RotateRight(bool start) override;
  bool IsMovingForward() const override { return forward; }
  bool IsMovingBackward() const override { return backward; }
  bool IsRotatingLeft() const override { return left; }
  bool IsRotatingRight() const override { return right; }
  void Jump() override;
  // Speeds take effect at the next start of a movement.
  void SetMovementSpeed(float s) override { movementSpeed = s; }
  float GetMovementSpeed() const override { return movementSpeed; }
  void SetRunningSpeed(float s) override { runningSpeed = s; }
  float GetRunningSpeed() const override { return runningSpeed; }
  void SetRotationSpeed(float s) override { rotationSpeed = s; }
  float GetRotationSpeed() const override { return rotationSpeed; }
  void SetJumpingVelocity(float s) override { jumpingVelocity = s; }
  float GetJumpingVelocity() const override { return jumpingVelocity; }
  void ToggleCameraMode() override;

 private:
  iPcLinearMovement* LinearMovement();
  void ApplyWalk();
  void ApplyTurn();

  csWeakRef<iPcLinearMovement> linmove;
  bool forward = false, backward = false, left = false, right = false;
  float movementSpeed = 2, runningSpeed = 5, rotationSpeed = 1.75f, jumpingVelocity = 6;
};
