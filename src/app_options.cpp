// The options screen in the menu: the OPTIONS button sets the menu's
// "options" property; the screen takes every key and click until BACK.
#include "entity/api/pc/billboard.h"
#include "entity/api/pc/commandinput.h"
#include "entity/api/pc/properties.h"
#include "src/app.h"
#include "src/options_screen.h"
#include "src/status.h"

namespace {
constexpr const char* kRequestProperty = "options";
// The menu's entities that take clicks or keys while it shows.
// The menu's own billboards, hidden under the options screen: its title, its
// buttons (so that their clicks go) and its controls line.
constexpr const char* kMenuBoards[] = {"menu_title", "menu_newgame", "menu_options",
                                       "menu_exit",  "menu_help",    "menu_help_pad"};
constexpr const char* kMenuKeys = "menu_keys";
constexpr const char* kNewGameKey = "return";
constexpr const char* kNewGameCommand = "newgame";
}  // namespace

bool MainApp::OptionsOpen() const { return options && options->IsOpen(); }

void MainApp::OpenOptionsWhenAsked() {
  if (!options || status != STATUS_MENU || !levelEntity || OptionsOpen()) return;
  csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(levelEntity));
  if (!properties) return;
  size_t index = properties->GetPropertyIndex(kRequestProperty);
  if (index == csArrayItemNotFound || properties->GetPropertyLong(index) == 0) return;
  properties->SetProperty(kRequestProperty, 0L);
  ShowMenuButtons(false);
  options->Open();
}

void MainApp::CloseOptions() {
  if (!OptionsOpen()) return;
  options->Close();
  ShowMenuButtons(true);
}

void MainApp::ShowMenuButtons(bool shown) {
  for (const char* name : kMenuBoards) {
    iCelEntity* button = physicalLayer->FindEntity(name);
    if (!button) continue;
    csRef<iPcBillboard> board(celQueryPropertyClassEntity<iPcBillboard>(button));
    if (!board) continue;
    if (shown)
      board->Show();
    else
      board->Hide();
  }
  if (shown) ShowControls();  // only the line of the device in use
  // Return chooses a row on the options screen; it starts a game only in the menu.
  iCelEntity* keys = physicalLayer->FindEntity(kMenuKeys);
  if (!keys) return;
  csRef<iPcCommandInput> input(celQueryPropertyClassEntity<iPcCommandInput>(keys));
  if (!input) return;
  if (shown)
    input->Bind(kNewGameKey, kNewGameCommand);
  else
    input->RemoveBind(kNewGameKey);
}

bool MainApp::OnMouseDown(iEvent& event) {
  if (!OptionsOpen()) return false;
  if (options->Click(event.mouseX, event.mouseY)) CloseOptions();
  return true;
}
