/*
 * Turns input commands and timer wakeups into the character's movement, animation, jumps and
 * shots. SendMessage first refreshes the weak references to the movement and mesh classes, then
 * sends the id down a chain: the per-frame wakeup runs the hit test, the movement table covers
 * walking and turning, and the rest have a branch of their own. A jump sets a shared flag that the
 * player's timer clears; a shot slows the character and launches the "weapon" entity, whose timer
 * is started with it.
 */
#include "src/bplayer.h"

#include "engine/api/cal3d.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/timer.h"
#include "src/effects.h"
#include "src/sounds.h"

namespace {

// A jump locks further jumps until the player's one-shot timer fires. The
// flag is shared by every player, like the one character it stands for.
bool jumping = false;

// Both times are in milliseconds: a jump blocks the next one for a second, and the weapon's timer
// fires half a second after a shot.
constexpr csTicks kJumpLockMs = 1000;
constexpr csTicks kWeaponSlowMs = 500;
constexpr float kFiringSpeed = 0.1f;
// In the character's own space: one unit up and half a unit along −Z, the way it faces. An
// unrotated character at (10, 0, 10) launches from (10, 1, 9.5).
const csVector3 kLaunchPoint(0, 1, -0.5f);

}  // namespace

// Reads which movements are active and issues the same calls again. Walking and turning are
// separate pairs, so up to two calls are made, one from each; within a pair, forward wins over
// backward and left over right. A null argument is accepted, so callers may pass a failed lookup.
void ReapplyMovement(iPcActorMove* actorMove) {
  if (!actorMove) return;
  if (actorMove->IsMovingForward())
    actorMove->Forward(true);
  else if (actorMove->IsMovingBackward())
    actorMove->Backward(true);
  if (actorMove->IsRotatingLeft())
    actorMove->RotateLeft(true);
  else if (actorMove->IsRotatingRight())
    actorMove->RotateRight(true);
}

BehaviourPlayer::BehaviourPlayer(iCelEntity* entity, BehaviourLayer* behaviourLayer,
                                 iCelPlLayer* physicalLayer)
    : BehaviourCommon(entity, behaviourLayer, physicalLayer) {
  id_forward1 = physicalLayer->FetchStringID("pccommandinput_forward1");
  id_forward0 = physicalLayer->FetchStringID("pccommandinput_forward0");
  id_backward1 = physicalLayer->FetchStringID("pccommandinput_backward1");
  id_backward0 = physicalLayer->FetchStringID("pccommandinput_backward0");
  id_rotateleft1 = physicalLayer->FetchStringID("pccommandinput_rotateleft1");
  id_rotateleft0 = physicalLayer->FetchStringID("pccommandinput_rotateleft0");
  id_rotateright1 = physicalLayer->FetchStringID("pccommandinput_rotateright1");
  id_rotateright0 = physicalLayer->FetchStringID("pccommandinput_rotateright0");
  // Each row pairs a press id and a release id with one member function, so a single loop in
  // SendMessage serves all eight ids.
  moveCommands[0] = {id_forward1, id_forward0, &iPcActorMove::Forward};
  moveCommands[1] = {id_backward1, id_backward0, &iPcActorMove::Backward};
  moveCommands[2] = {id_rotateleft1, id_rotateleft0, &iPcActorMove::RotateLeft};
  moveCommands[3] = {id_rotateright1, id_rotateright0, &iPcActorMove::RotateRight};
  id_cammode1 = physicalLayer->FetchStringID("pccommandinput_cammode1");
  id_shot1 = physicalLayer->FetchStringID("pccommandinput_shot1");
  id_jump1 = physicalLayer->FetchStringID("pccommandinput_jump1");
  id_pctimer_wakeupframe = physicalLayer->FetchStringID("pctimer_wakeupframe");
  id_pctimer_wakeup = physicalLayer->FetchStringID("pctimer_wakeup");
  // A new character can jump at once, even if the last game ended mid-jump.
  jumping = false;
}

BehaviourPlayer::~BehaviourPlayer() = default;

const char* BehaviourPlayer::GetName() const { return "player_behave"; }

void BehaviourPlayer::GetActorMove() {
  // A weak reference becomes null when its target is destroyed, so this test also catches a
  // property class that has gone away and looks it up again.
  if (!actorMove) {
    csRef<iPcActorMove> found(celQueryPropertyClassEntity<iPcActorMove>(entity));
    actorMove = found;
  }
}

void BehaviourPlayer::GetMesh() {
  if (!mesh) {
    csRef<iPcMesh> found(celQueryPropertyClassEntity<iPcMesh>(entity));
    mesh = found;
  }
}

// Does nothing if there is no mesh yet or the mesh object is not a Cal3D sprite, so callers need
// not check first.
void BehaviourPlayer::PlayAction(const char* name, float delayIn, float delayOut) {
  iMeshWrapper* wrapper = mesh ? mesh->GetMesh() : nullptr;
  if (!wrapper) return;
  csRef<iSpriteCal3DState> sprite(scfQueryInterface<iSpriteCal3DState>(wrapper->GetMeshObject()));
  if (sprite) sprite->SetAnimAction(name, delayIn, delayOut);
}

bool BehaviourPlayer::SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                                  iCelParameterBlock* params, va_list arg) {
  GetActorMove();
  GetMesh();
  iCelEntity* player = physicalLayer->FindEntity("player");

  if (msg_id == id_pctimer_wakeupframe) {
    // Any other outcome, including a hit that leaves the character alive, falls through to the
    // base class, which returns false.
    if (HitTest(player)) return true;  // the fatal hit
    return BehaviourCommon::SendMessage(msg_id, pc, ret, params, arg);
  }
  for (const MoveCommand& move : moveCommands) {
    if (msg_id != move.start && msg_id != move.stop) continue;
    // The comparison is the argument: true for the press id starts the movement, false for the
    // release id stops it.
    if (actorMove) (actorMove->*move.apply)(msg_id == move.start);
    return true;
  }
  if (msg_id == id_cammode1) {
    if (actorMove) actorMove->ToggleCameraMode();
    return true;
  }
  if (msg_id == id_shot1) {
    PlayAction("shoot", 0.05f, 0.1f);
    Weapon();
    return true;
  }
  if (msg_id == id_jump1) {
    // A press during the lock is swallowed; it is not queued for later.
    if (jumping) return true;
    if (actorMove) actorMove->Jump();
    PlayAction("jump", 0, 0);
    PlayGameSound(physicalLayer, GameSound::Jump, WorldPointOf(mesh, csVector3(0, 0, 0)));
    csRef<iPcTimer> timer(celQueryPropertyClassEntity<iPcTimer>(player));
    // False asks for a single wakeup, which arrives below as pctimer_wakeup and lifts the lock.
    if (timer) timer->WakeUp(kJumpLockMs, false);
    jumping = true;
    return true;
  }
  if (msg_id == id_pctimer_wakeup) {
    jumping = false;
    csRef<iPcActorMove> playerMove(celQueryPropertyClassEntity<iPcActorMove>(player));
    ReapplyMovement(playerMove);
    return true;
  }
  return BehaviourCommon::SendMessage(msg_id, pc, ret, params, arg);
}

void BehaviourPlayer::Weapon() {
  iCelEntity* weapon = physicalLayer->FindEntity("weapon");
  if (!weapon) return;
  csRef<iPcMesh> weaponMesh(celQueryPropertyClassEntity<iPcMesh>(weapon));
  csRef<iPcTimer> weaponTimer(celQueryPropertyClassEntity<iPcTimer>(weapon));
  csRef<iPcLinearMovement> weaponMove(celQueryPropertyClassEntity<iPcLinearMovement>(weapon));

  iCelEntity* player = physicalLayer->FindEntity("player");
  csRef<iPcMesh> playerMesh(celQueryPropertyClassEntity<iPcMesh>(player));
  csRef<iPcActorMove> playerActor(celQueryPropertyClassEntity<iPcActorMove>(player));
  csRef<iPcLinearMovement> playerMove(celQueryPropertyClassEntity<iPcLinearMovement>(player));
  // All six are checked before anything is changed, so a missing one cannot leave the character
  // slowed without a shot.
  if (!weaponMesh || !weaponTimer || !weaponMove || !playerMesh || !playerActor || !playerMove)
    return;

  csVector3 position;
  float yrot = 0;
  iSector* sector = nullptr;
  playerMove->GetLastPosition(position, yrot, sector);

  // A character outside every sector launches nothing, and must not be left
  // at the firing speed with no shot to give its speeds back.
  iMeshWrapper* wrapper = playerMesh->GetMesh();
  if (!wrapper || wrapper->GetMovable()->GetSectors().empty()) return;

  playerActor->SetMovementSpeed(kFiringSpeed);
  playerActor->SetRunningSpeed(kFiringSpeed);
  playerActor->SetRotationSpeed(kFiringSpeed);
  // Must follow the three setters, since movement already under way keeps its old speed until it
  // is started again.
  ReapplyMovement(playerActor);

  iMovable* movable = wrapper->GetMovable();
  // Takes the launch point from the character's space to the world, so it turns with the
  // character.
  csVector3 launch = movable->GetTransform().This2Other(kLaunchPoint);
  // The same entity serves for each shot: firing again while it is in flight brings it back to the
  // launch point. It is placed before Show, so it does not appear at its old position.
  weaponMove->SetPosition(launch, yrot, movable->GetSectors()[0]);

  weaponTimer->WakeUp(kWeaponSlowMs, false);
  weaponTimer->WakeUpFrame(CEL_EVENT_PRE);
  weaponMesh->Show();
  PlayGameSound(physicalLayer, GameSound::Shot, launch);
}
