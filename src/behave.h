// The game's behaviour layer and the base shared by its behaviours.
#pragma once

#include <cstdarg>

#include "entity/api/behaviour.h"
#include "entity/api/pl.h"

class BehaviourLayer : public scfImplementation<BehaviourLayer, iCelBlLayer> {
 public:
  explicit BehaviourLayer(iCelPlLayer* physicalLayer);
  ~BehaviourLayer() override;

  const char* GetName() const override;
  iCelBehaviour* CreateBehaviour(iCelEntity* entity, const char* name) override;

 private:
  iCelPlLayer* physicalLayer;  // not owned
};

// Implements iCelBehaviour once and turns message names into message ids;
// each behaviour compares ids in its own SendMessage and passes the rest on
// to this class, which handles nothing.
class BehaviourCommon : public scfImplementation<BehaviourCommon, iCelBehaviour> {
 public:
  BehaviourCommon(iCelEntity* entity, BehaviourLayer* behaviourLayer, iCelPlLayer* physicalLayer);
  ~BehaviourCommon() override;

  const char* GetName() const override = 0;
  iCelBlLayer* GetBehaviourLayer() const override;
  bool SendMessage(const char* msg_id, iCelPropertyClass* pc, celData& ret,
                   iCelParameterBlock* params, ...) override;
  bool SendMessageV(const char* msg_id, iCelPropertyClass* pc, celData& ret,
                    iCelParameterBlock* params, va_list arg) override;
  void* GetInternalObject() override;

  virtual bool SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                           iCelParameterBlock* params, va_list arg);

 protected:
  iCelEntity* entity;              // owns this behaviour
  BehaviourLayer* behaviourLayer;  // made this behaviour
  iCelPlLayer* physicalLayer;      // string registry, entity lookup
};
