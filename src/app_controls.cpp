// Controls per device: the menu shows the keyboard's or the pad's line,
// whichever the player last used, and the pad's start button starts a game
// in the menu and leaves it in a level.
#include "entity/api/pc/billboard.h"
#include "src/app.h"
#include "src/key_actions.h"
#include "src/status.h"

namespace {
constexpr const char* kKeysLine = "menu_help";
constexpr const char* kPadLine = "menu_help_pad";
}  // namespace

bool MainApp::OnUnhandledEvent(iEvent& event) {
  const csEventID device = csEventNameRegistry::GetID(object_reg, csevents::kInputDevice);
  if (event.Name != device) return false;
  padInUse = event.info != 0;
  ShowControls();
  return false;
}

void MainApp::ShowControls() {
  SetPadStartKey(status == STATUS_LEVEL ? CSKEY_ESC : CSKEY_ENTER);
  // In play the pad follows the player's keys; in the menus it steers them.
  SetPadKeys(status == STATUS_LEVEL ? BoundPadKeys() : csPadKeys());
  if (!physicalLayer || OptionsOpen()) return;
  for (const char* name : {kKeysLine, kPadLine}) {
    iCelEntity* line = physicalLayer->FindEntity(name);
    if (!line) continue;  // not in the menu
    csRef<iPcBillboard> board(celQueryPropertyClassEntity<iPcBillboard>(line));
    if (!board) continue;
    // The keyboard's line names the keys the player bound.
    if (name == kKeysLine) board->SetText(KeysHelpLine().c_str());
    if ((name == kPadLine) == padInUse)
      board->Show();
    else
      board->Hide();
  }
}
