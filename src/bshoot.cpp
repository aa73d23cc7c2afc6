/*
 * Removes an entity when its timer wakes it, and leaves other messages to the base class.
 */
#include "src/bshoot.h"

BehaviourShoot::BehaviourShoot(iCelEntity* entity, BehaviourLayer* behaviourLayer,
                               iCelPlLayer* physicalLayer)
    : BehaviourCommon(entity, behaviourLayer, physicalLayer) {
  id_pctimer_wakeup = physicalLayer->FetchStringID("pctimer_wakeup");
}

BehaviourShoot::~BehaviourShoot() = default;

const char* BehaviourShoot::GetName() const { return "Shoot_behave"; }

bool BehaviourShoot::SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                                 iCelParameterBlock* params, va_list arg) {
  // The sender's entity replaces the stored one, so the removal acts on the owner of the timer
  // that fired.
  if (pc) entity = pc->GetEntity();
  if (msg_id == id_pctimer_wakeup) {
    // The removal waits until this delivery returns; touch nothing after it.
    physicalLayer->RemoveEntity(entity);
    return true;
  }
  return BehaviourCommon::SendMessage(msg_id, pc, ret, params, arg);
}
