/*
 * Answers the requests that maps send to the world entity by writing to that entity's properties.
 * SendMessage compares the id with those fetched in the constructor, and a match prints a line,
 * plays the button sound and sets "status" or "options". Nothing changes state here directly: the
 * new value waits in the property until other code reads it.
 */
#include "src/blevel.h"

#include <cstdio>

#include "entity/api/pc/properties.h"
#include "src/sounds.h"
#include "src/status.h"

BehaviourLevel::BehaviourLevel(iCelEntity* entity, BehaviourLayer* behaviourLayer,
                               iCelPlLayer* physicalLayer)
    : BehaviourCommon(entity, behaviourLayer, physicalLayer) {
  id_pctimer_wakeup = physicalLayer->FetchStringID("pctimer_wakeup");
  id_exit_menu = physicalLayer->FetchStringID("exit_menu");
  id_exit_game = physicalLayer->FetchStringID("exit_game");
  id_enter_game = physicalLayer->FetchStringID("enter_game");
  id_open_options = physicalLayer->FetchStringID("open_options");
}

BehaviourLevel::~BehaviourLevel() = default;

const char* BehaviourLevel::GetName() const { return "level_behave"; }

void BehaviourLevel::SetStatus(long status) {
  // Looked up afresh for each request. Without a properties class the request changes nothing, yet
  // SendMessage still reports it as handled.
  csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(entity));
  if (properties) properties->SetProperty("status", status);
}

bool BehaviourLevel::SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                                 iCelParameterBlock* params, va_list arg) {
  // A timer tick needs no work, but is claimed so that it does not come back as unhandled.
  if (msg_id == id_pctimer_wakeup) return true;
  if (msg_id == id_exit_menu) {
    std::printf("\nCLICKED EXIT ON MENU\n");
    PlayGameSoundHere(physicalLayer, GameSound::Button);
    SetStatus(STATUS_QUIT);
    return true;
  }
  if (msg_id == id_exit_game) {
    std::printf("\nEXITED FROM GAME\n");
    PlayGameSoundHere(physicalLayer, GameSound::Button);
    SetStatus(STATUS_MENU);
    return true;
  }
  if (msg_id == id_open_options) {
    std::printf("\nCLICKED OPTIONS ON MENU\n");
    PlayGameSoundHere(physicalLayer, GameSound::Button);
    // The application opens the screen at the start of the next frame.
    csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(entity));
    // "status" is left alone, so opening the options does not leave the current state.
    if (properties) properties->SetProperty("options", 1L);
    return true;
  }
  if (msg_id == id_enter_game) {
    std::printf("\nCLICKED NEW GAME ON MENU\n");
    PlayGameSoundHere(physicalLayer, GameSound::Button);
    SetStatus(STATUS_LEVEL);
    return true;
  }
  return BehaviourCommon::SendMessage(msg_id, pc, ret, params, arg);
}
