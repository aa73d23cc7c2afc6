// The behaviour of the world entity ("menu" or "level"): turns the maps'
// requests into a new game state in the "status" property.
#pragma once

#include "src/behave.h"

class BehaviourLevel : public BehaviourCommon {
 public:
  BehaviourLevel(iCelEntity* entity, BehaviourLayer* behaviourLayer, iCelPlLayer* physicalLayer);
  ~BehaviourLevel() override;

  const char* GetName() const override;
  using BehaviourCommon::SendMessage;
  bool SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                   iCelParameterBlock* params, va_list arg) override;

 private:
  void SetStatus(long status);

  csStringID id_pctimer_wakeup;
  csStringID id_exit_menu;
  csStringID id_exit_game;
  csStringID id_enter_game;
  csStringID id_open_options;
};
