/*
 * Keeps a held flag per direction and, whenever one changes, works out the walking or turning
 * velocity afresh and passes it to the linear movement class on the same entity.
 */
#include "entity/pc/actormove.h"

#include "entity/api/pc/camera.h"

// Searched for on first use and held weakly, so the search repeats if the class has gone; null
// when there is none.
iPcLinearMovement* celPcActorMove::LinearMovement() {
  if (!linmove && entity) {
    csRef<iPcLinearMovement> found = celQueryPropertyClassEntity<iPcLinearMovement>(entity);
    linmove = found;
  }
  return linmove;
}

void celPcActorMove::Forward(bool start) {
  forward = start;
  ApplyWalk();
}

void celPcActorMove::Backward(bool start) {
  backward = start;
  ApplyWalk();
}

void celPcActorMove::RotateLeft(bool start) {
  left = start;
  ApplyTurn();
}

void celPcActorMove::RotateRight(bool start) {
  right = start;
  ApplyTurn();
}

void celPcActorMove::ApplyWalk() {
  iPcLinearMovement* move = LinearMovement();
  if (!move) return;
  csVector3 v = move->GetVelocity();
  // Sideways speed is reset but y is kept, so walking doesn't cut off a jump or fall.
  v.x = 0;
  v.z = (forward ? -movementSpeed : 0.0f) + (backward ? movementSpeed : 0.0f);
  move->SetVelocity(v);
}

void celPcActorMove::ApplyTurn() {
  iPcLinearMovement* move = LinearMovement();
  if (!move) return;
  float w = (left ? -rotationSpeed : 0.0f) + (right ? rotationSpeed : 0.0f);
  move->SetAngularVelocity(csVector3(0, w, 0));
}

void celPcActorMove::Jump() {
  iPcLinearMovement* move = LinearMovement();
  if (move && move->IsOnGround()) move->AddVerticalVelocity(jumpingVelocity);
}

void celPcActorMove::ToggleCameraMode() {
  if (csRef<iPcDefaultCamera> camera = celQueryPropertyClassEntity<iPcDefaultCamera>(entity))
    camera->NextMode();
}
