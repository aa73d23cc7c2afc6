// The behaviour of the player's projectile "weapon": every frame it looks
// for enemies within reach, kills them with an explosion and counts the
// score; half a second after each shot it gives the character its speeds
// back.
#pragma once

#include "entity/api/pc/mesh.h"
#include "src/behave.h"

class BehaviourWeapon : public BehaviourCommon {
 public:
  BehaviourWeapon(iCelEntity* entity, BehaviourLayer* behaviourLayer, iCelPlLayer* physicalLayer);
  ~BehaviourWeapon() override;

  const char* GetName() const override;
  using BehaviourCommon::SendMessage;
  bool SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                   iCelParameterBlock* params, va_list arg) override;

 private:
  // `mesh` is the projectile's own.
  void HitTest(iPcMesh* mesh);
  void Hit(iCelEntity* enemy, iSector* sector);
  void RaiseScore();
  void EndOfShot(iCelEntity* projectile);

  csStringID id_pctimer_wakeup;
  csStringID id_pctimer_wakeupframe;
};
