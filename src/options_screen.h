// The options screen over the menu world: the rows of OptionsRows drawn in
// the menu's colours, driven by the keyboard, the pad (through the keys it
// stands for) and the mouse. Every change is applied at once and saved.
// What it shows is in the state dump under "options", open or not.
#pragma once

#include "engine/api/dump.h"
#include "engine/api/event.h"
#include "engine/api/graphics.h"
#include "entity/api/pl.h"
#include "src/options_rows.h"

class OptionsScreen : public scfImplementation<OptionsScreen, iCelTimerListener, iStateDumper> {
 public:
  OptionsScreen(iObjectRegistry* reg, iCelPlLayer* physicalLayer);
  ~OptionsScreen() override;

  void Open();
  void Close();
  bool IsOpen() const { return open; }
  // A key while open; true when the screen asks to go back to the menu.
  // With the pad in use its A and B buttons ("s", "d") choose and go back.
  bool Key(const iEvent& event, bool padInUse);
  // A click while open; true when it chose BACK.
  bool Click(int x, int y);

  void TickEveryFrame() override;
  void DumpState(nlohmann::json& root) override;

 private:
  bool Apply(OptionsRows::Outcome outcome);
  // The row under canvas pixel (x, y), or Count() for none.
  size_t RowAt(int x, int y) const;
  void Layout();
  void Draw();
  void DrawRow(size_t row, int y);

  iObjectRegistry* reg;
  iCelPlLayer* physicalLayer;
  csRef<iGraphics2D> canvas;
  csRef<iStateDumpRegistry> dumps;
  csRef<iFont> titleFont, rowFont, padFont;
  OptionsRows rows;
  bool open = false;
  // Where the rows are drawn this frame.
  int panelX = 0, panelY = 0, panelW = 0, rowH = 0, firstRowY = 0;
};
