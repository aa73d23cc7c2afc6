// The behaviour of the player's character: walking, turning, the camera,
// jumps and shots.
#pragma once

#include "engine/api/scene.h"
#include "entity/api/pc/actormove.h"
#include "entity/api/pc/mesh.h"
#include "src/behave.h"

// Told of every hit on the character: what hit it and where that was.
class PlayerHitListener {
 public:
  virtual ~PlayerHitListener() = default;
  virtual void OnPlayerHit(iCelEntity* by, const csVector3& from) = 0;
};

class BehaviourPlayer : public BehaviourCommon {
 public:
  BehaviourPlayer(iCelEntity* entity, BehaviourLayer* behaviourLayer, iCelPlLayer* physicalLayer);
  ~BehaviourPlayer() override;

  const char* GetName() const override;
  using BehaviourCommon::SendMessage;
  bool SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                   iCelParameterBlock* params, va_list arg) override;

  void GetActorMove();
  void GetMesh();
  // Launches the projectile from the character.
  void Weapon();
  // Looks for an enemy or an enemy's shot touching the character; each hit
  // costs a life and, unless it was the last, sets off the contact blast.
  // True after the fatal hit.
  bool HitTest(iCelEntity* player);
  // The HUD shows where hits come from; null for no one.
  void SetHitListener(PlayerHitListener* listener) { hitListener = listener; }

 private:
  void PlayAction(const char* name, float delayIn, float delayOut);
  void ContactBlast();

  // A key that walks or turns while it is held: its press and release ids
  // and the actor movement call that starts or stops it.
  struct MoveCommand {
    csStringID start, stop;
    void (iPcActorMove::*apply)(bool);
  };

  csStringID id_forward1, id_forward0, id_backward1, id_backward0;
  csStringID id_rotateleft1, id_rotateleft0, id_rotateright1, id_rotateright0;
  MoveCommand moveCommands[4];
  csStringID id_cammode1, id_shot1, id_jump1;
  csStringID id_pctimer_wakeupframe, id_pctimer_wakeup;
  csWeakRef<iPcActorMove> actorMove;
  csWeakRef<iPcMesh> mesh;
  PlayerHitListener* hitListener = nullptr;  // borrowed
};

// Starts again whichever walking and turning is under way, so that changed
// speeds take effect.
void ReapplyMovement(iPcActorMove* actorMove);
