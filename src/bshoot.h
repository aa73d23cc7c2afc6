// The behaviour of short-lived effect entities: the entity removes itself
// when its timer first fires.
#pragma once

#include "src/behave.h"

class BehaviourShoot : public BehaviourCommon {
 public:
  BehaviourShoot(iCelEntity* entity, BehaviourLayer* behaviourLayer, iCelPlLayer* physicalLayer);
  ~BehaviourShoot() override;

  const char* GetName() const override;
  using BehaviourCommon::SendMessage;
  bool SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                   iCelParameterBlock* params, va_list arg) override;

 private:
  csStringID id_pctimer_wakeup;
};
