// The behaviour of an enemy "bad2": on every tick of its timer it turns
// toward the player and walks; now and then it stops, rears up and, on the
// tick after, spits acid at the player.
#pragma once

#include "src/behave.h"

class BehaviourBad : public BehaviourCommon {
 public:
  BehaviourBad(iCelEntity* entity, BehaviourLayer* behaviourLayer, iCelPlLayer* physicalLayer);
  ~BehaviourBad() override;

  const char* GetName() const override;
  using BehaviourCommon::SendMessage;
  bool SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                   iCelParameterBlock* params, va_list arg) override;

  // The Y rotation that faces from the enemy along (dx, dz) toward the
  // player, in [0, 2π]; h is the length of (dx, dz) and must not be 0.
  static float TargetYRotation(float dx, float dz, float h);
  // The angular velocity about Y that turns from φ to θ the shorter way,
  // given Δ = θ − φ.
  static float TurnVelocity(float delta);

 private:
  void Tick(iCelEntity* enemy);

  csStringID id_pctimer_wakeup;
};
