// The behaviour of the "spawner": finishes each enemy its spawn property
// class makes, and every 2000 ms brings one killed enemy back.
#pragma once

#include "src/behave.h"

struct iSector;

class BehaviourSpawner : public BehaviourCommon {
 public:
  BehaviourSpawner(iCelEntity* entity, BehaviourLayer* behaviourLayer, iCelPlLayer* physicalLayer);
  ~BehaviourSpawner() override;

  const char* GetName() const override;
  using BehaviourCommon::SendMessage;
  bool SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                   iCelParameterBlock* params, va_list arg) override;

 private:
  void SetUpNewEnemy();
  void Recycle();
  // The level's sector "Scene", or null.
  iSector* SceneSector();
  // Draws a spawn point and puts the enemy there; false without a sector.
  bool PlaceAtSpawnPoint(iCelEntity* enemy);

  csStringID id_pctimer_wakeup;
  csStringID id_pcspawn_newentity;
};
