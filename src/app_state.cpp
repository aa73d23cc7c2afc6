// The game state machine: the "status" property of the world entity is read
// once per frame and a requested change of world is carried out here.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "entity/api/pc/linmove.h"
#include "entity/api/pc/properties.h"
#include "src/app.h"
#include "src/bplayer.h"
#include "src/game_hud.h"
#include "src/options_screen.h"
#include "src/status.h"

namespace {
constexpr int kEscapeKey = 27;
}

long MainApp::ReadLong(iCelEntity* ent, const char* name) {
  csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(ent));
  if (!properties) return 0;
  return properties->GetPropertyLong(properties->GetPropertyIndex(name));
}

void MainApp::WriteStatus(int32_t value) {
  status = value;
  csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(levelEntity));
  if (properties) properties->SetProperty("status", static_cast<long>(status));
}

void MainApp::PreProcessFrame() {
  if (levelEntity) {
    csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(levelEntity));
    // A world left half-built by a failed rebuild has no "status": the state
    // stays as it was instead of reading as 0, which would mean quit.
    size_t statusIndex = properties ? properties->GetPropertyIndex("status") : csArrayItemNotFound;
    if (statusIndex != csArrayItemNotFound) status = properties->GetPropertyLong(statusIndex);

    if (status == STATUS_QUIT) {
      std::printf("\nExiting from game\n");
      csRef<iEventQueue> queue(csQueryRegistry<iEventQueue>(object_reg));
      if (queue) {
        csEventID quit = csEventNameRegistry::GetID(object_reg, "crystalspace.application.quit");
        queue->GetEventOutlet()->Broadcast(quit, 0);
      }
    } else if (status == STATUS_MENU && std::strcmp(levelEntity->GetName(), "level") == 0) {
      long score =
          properties ? properties->GetPropertyLong(properties->GetPropertyIndex("score")) : 0;
      std::printf("\nchange from level to menu\n");
      SetPaused(false);
      std::printf("\nscore= %d\n", static_cast<int>(score));
      scores.Add(score, std::time(nullptr));
      if (hud) hud->ShowScores(scores);
      // The last hit ended the game: the menu says so, with the score.
      if (hud && playerEntity && ReadLong(playerEntity, "lives") < 0) hud->ShowGameOver(score);
      properties = nullptr;
      StopMusic();
      physicalLayer->RemoveEntities();
      if (playerEntity) {
        physicalLayer->RemoveEntity(playerEntity);
        playerEntity = nullptr;
      }
      if (levelEntity) {
        physicalLayer->RemoveEntity(levelEntity);
        levelEntity = nullptr;
      }
      if (!LoadLoadingMessage()) ReportError("Error loading 'loading...' message!");
      if (!LoadMenuA()) {
        ReportError("Error loading Menu!");
        // Escape still ends the run, but the run does not end as a success.
        worldLost = true;
      }
    } else if (status == STATUS_LEVEL && std::strcmp(levelEntity->GetName(), "menu") == 0) {
      std::printf("\nchange from menu to level\n");
      properties = nullptr;
      StopMusic();
      if (playerEntity) {
        physicalLayer->RemoveEntity(playerEntity);
        playerEntity = nullptr;
      }
      physicalLayer->RemoveEntities();
      physicalLayer->RemoveEntity(levelEntity);
      levelEntity = nullptr;
      if (!LoadLoadingMessage()) ReportError("Error loading 'loading...' message!");
      LoadLevel();
      CreatePlayer();
      CreateWeapon();
      CreateBad();
      CreateMusic();
      ConnectHud();
      // A level whose map could not be read leaves the character nowhere:
      // back to the menu rather than a black screen (the loader has said
      // which file it could not read).
      if (!CharacterInWorld()) {
        ReportError("The level could not be built; back to the menu");
        WriteStatus(STATUS_MENU);
      }
    }
  }

  OpenOptionsWhenAsked();

  // The window taking the focus back (--pause-on-focus-loss) restarts the
  // clock; a game the player paused stays paused.
  if (paused && clock && !clock->IsPaused()) clock->SetPaused(true);

  // Lives rule: below zero lives the game goes back to the menu next frame.
  if (playerEntity && ReadLong(playerEntity, "lives") < 0) WriteStatus(STATUS_MENU);
  std::fflush(stdout);
}

bool MainApp::OnKeyboard(iEvent& event) {
  if (OptionsOpen()) {
    if (options->Key(event, padInUse)) CloseOptions();
    return true;
  }
  if (PauseKey(event)) return true;
  if (csKeyEventHelper::GetEventType(&event) != csKeyEventTypeDown) return false;
  if (csKeyEventHelper::GetCookedCode(&event) != kEscapeKey) return false;
  if (status == STATUS_LEVEL)
    WriteStatus(STATUS_MENU);
  else if (status == STATUS_MENU)
    WriteStatus(STATUS_QUIT);
  return false;
}

void MainApp::ConnectHud() {
  if (!hud) return;
  hud->ClearGameOver();
  auto* behaviour =
      playerEntity ? dynamic_cast<BehaviourPlayer*>(playerEntity->GetBehaviour()) : nullptr;
  if (behaviour) behaviour->SetHitListener(hud);
}

bool MainApp::CharacterInWorld() {
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(playerEntity));
  return move && move->GetSector();
}
