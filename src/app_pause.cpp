// Pause: in the level, P (or the pad's Back) stops game time, so enemies,
// shots, timers and effects all stand; P, Back or Return go on. While the
// game stands, the keys that play it are held back from the character (their
// releases still pass, so nothing stays held down).
#include "engine/api/keys.h"
#include "src/app.h"
#include "src/game_hud.h"
#include "src/key_actions.h"
#include "src/status.h"

void MainApp::SetPaused(bool on) {
  paused = on;
  if (clock) clock->SetPaused(on);
  if (hud) hud->SetPaused(on);
}

bool MainApp::PauseKey(iEvent& event) {
  if (status != STATUS_LEVEL) return false;
  const bool down = csKeyEventHelper::GetEventType(&event) == csKeyEventTypeDown;
  const int code = csKeyEventHelper::GetCookedCode(&event);
  const int pauseKey = csKeyCodeFromName(PauseKeyName());
  if (down && (code == pauseKey || (paused && code == CSKEY_ENTER))) {
    SetPaused(!paused && code == pauseKey);
    return true;
  }
  // The framework's own keys (full screen, frame times) work paused.
  const bool frameworkKey = event.rawCode >= CSKEY_F1 && event.rawCode <= CSKEY_F1 + 11;
  return paused && down && !frameworkKey && code != CSKEY_ESC;
}
