/*
 * Builds a behaviour from its name and gives the behaviours one shared route for messages.
 * CreateBehaviour compares the name with six known ones, constructs the match and hands it over to
 * the entity. A message sent by text goes through SendMessageV, which has the physical layer turn
 * the text into an id, and then to the virtual SendMessage, where the derived class gets the first
 * look and this base the last.
 */
#include "src/behave.h"

#include <cstring>

#include "src/bbad.h"
#include "src/blevel.h"
#include "src/bplayer.h"
#include "src/bshoot.h"
#include "src/bspawner.h"
#include "src/bweapon.h"

BehaviourLayer::BehaviourLayer(iCelPlLayer* physicalLayer) : physicalLayer(physicalLayer) {}

BehaviourLayer::~BehaviourLayer() = default;

const char* BehaviourLayer::GetName() const { return "behaviourlayer"; }

iCelBehaviour* BehaviourLayer::CreateBehaviour(iCelEntity* entity, const char* name) {
  if (!name) return nullptr;
  BehaviourCommon* behaviour = nullptr;
  if (std::strcmp(name, "level_behave") == 0)
    behaviour = new BehaviourLevel(entity, this, physicalLayer);
  else if (std::strcmp(name, "player_behave") == 0)
    behaviour = new BehaviourPlayer(entity, this, physicalLayer);
  else if (std::strcmp(name, "bad_behave") == 0)
    behaviour = new BehaviourBad(entity, this, physicalLayer);
  else if (std::strcmp(name, "weapon_behave") == 0)
    behaviour = new BehaviourWeapon(entity, this, physicalLayer);
  else if (std::strcmp(name, "shoot_behave") == 0)
    behaviour = new BehaviourShoot(entity, this, physicalLayer);
  else if (std::strcmp(name, "spawn_behave") == 0)
    behaviour = new BehaviourSpawner(entity, this, physicalLayer);
  // An unknown name ends here, before SetBehaviour, so the entity keeps whatever behaviour it had.
  if (!behaviour) return nullptr;
  entity->SetBehaviour(behaviour);
  behaviour->DecRef();  // the entity is the only owner now
  return behaviour;
}

BehaviourCommon::BehaviourCommon(iCelEntity* entity, BehaviourLayer* behaviourLayer,
                                 iCelPlLayer* physicalLayer)
    : entity(entity), behaviourLayer(behaviourLayer), physicalLayer(physicalLayer) {}

BehaviourCommon::~BehaviourCommon() = default;

iCelBlLayer* BehaviourCommon::GetBehaviourLayer() const { return behaviourLayer; }

void* BehaviourCommon::GetInternalObject() { return nullptr; }

bool BehaviourCommon::SendMessage(const char* msg_id, iCelPropertyClass* pc, celData& ret,
                                  iCelParameterBlock* params, ...) {
  va_list arg;
  va_start(arg, params);
  bool handled = SendMessageV(msg_id, pc, ret, params, arg);
  va_end(arg);
  return handled;
}

bool BehaviourCommon::SendMessageV(const char* msg_id, iCelPropertyClass* pc, celData& ret,
                                   iCelParameterBlock* params, va_list arg) {
  // The behaviours fetch their ids from this same registry in their constructors, which is why
  // comparing ids is enough to recognise a message.
  csStringID id = physicalLayer->FetchStringID(msg_id);
  return SendMessage(id, pc, ret, params, arg);
}

bool BehaviourCommon::SendMessage(csStringID, iCelPropertyClass*, celData&, iCelParameterBlock*,
                                  va_list) {
  // False tells the sender that nobody took the message; ret is left untouched.
  return false;
}
