// The application: start-up, the game state machine, the builders of the
// two worlds and of the level's contents, and the music.
#pragma once

#include <cstdint>

#include "engine/api/appframework.h"
#include "engine/api/clock.h"
#include "engine/api/graphics.h"
#include "engine/api/loader.h"
#include "engine/api/plugin.h"
#include "engine/api/scene.h"
#include "engine/api/sound.h"
#include "engine/api/vfs.h"
#include "entity/api/pl.h"
#include "src/best_scores.h"

class GameHud;
class OptionsScreen;

class MainApp : public csApplicationFramework, public csBaseEventHandler {
 public:
  MainApp();
  ~MainApp() override;

  bool OnInitialize(int argc, char** argv) override;
  bool Application() override;

  bool OnKeyboard(iEvent& event) override;
  bool OnMouseDown(iEvent& event) override;
  bool OnUnhandledEvent(iEvent& event) override;
  void PreProcessFrame() override;
  void FinishFrame() override;

  bool LoadLoadingMessage();
  bool LoadLevel();
  bool LoadMenuA();
  bool CreatePlayer();
  bool CreateWeapon();
  bool CreateBad();
  bool CreateMusic();

 private:
  // One clear message when the mounted data set is not the game's.
  bool CheckDataSet();
  void SetWindowIcon();
  long ReadLong(iCelEntity* ent, const char* name);
  void WriteStatus(int32_t value);
  void StopMusic();
  // The menu's controls line for the device in use, and what the pad's
  // start button does on the current screen.
  void ShowControls();
  // The fight's HUD follows the new character (its hits) and forgets the
  // last game's end.
  void ConnectHud();
  // Whether the character stands in a sector of the level just built.
  bool CharacterInWorld();
  // The options screen over the menu: opened when the menu asks for it (its
  // OPTIONS button), closed by BACK or Escape; the menu's own buttons and
  // its Return hide and come back around it.
  void OpenOptionsWhenAsked();
  void CloseOptions();
  void ShowMenuButtons(bool shown);
  bool OptionsOpen() const;
  // Stops or restarts game time, and tells the HUD.
  void SetPaused(bool on);
  // Pauses and resumes on P (Return resumes too); true when the key is the
  // pause's own, or a key held back from the character while paused.
  bool PauseKey(iEvent& event);

  csRef<iGraphics3D> graphics3D;
  csRef<iGraphics2D> graphics2D;
  csRef<iVirtualClock> clock;  // game time, which pause stops
  csRef<iEngine> engine;
  csRef<iLoader> loader;
  csRef<iVFS> vfs;
  csRef<iCelPlLayer> physicalLayer;
  csRef<iCelBlLayer> behaviourLayer;
  csRef<iCelEntity> levelEntity;
  csRef<iCelEntity> playerEntity;
  // Lives as long as the run; after the physical layer in this list, so it
  // goes first.
  csRef<GameHud> hud;
  csRef<OptionsScreen> options;
  csRef<iPluginManager> pluginManager;
  csRef<iSndSysRenderer> soundRenderer;
  csRef<iSndSysSource> musicSource;
  csRef<iSndSysWrapper> musicWrapper;
  int32_t status = 0;
  bool padInUse = false;
  bool paused = false;
  BestScores scores;
  // A world could not be built again during the run: the run failed.
  bool worldLost = false;
  // The level's sound effects, loaded with the first level.
  bool levelSoundsLoaded = false;

  friend class MainAppTestAccess;
};
