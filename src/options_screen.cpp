/*
 * Shows the option rows in a centred panel and turns key presses and clicks into calls on
 * OptionsRows. Whatever those calls report goes through Apply, which puts a change into effect,
 * saves it and tells the caller when to leave. Leaving is up to the caller: Key and Click only
 * return true, and Close stops the drawing. Layout works out the panel's geometry for both drawing
 * and hit testing, so a click meets the row that is seen.
 */
#include "src/options_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/api/keys.h"
#include "engine/api/settings.h"

namespace {

constexpr const char* kFont = "*large";
constexpr float kTitleSize = 20.0f;
constexpr float kRowSize = 9.0f;
constexpr float kPadSize = 7.0f;
constexpr int kPanelWidth = 720;
constexpr int kMargin = 24;
constexpr int kMaxRowHeight = 34;
constexpr int kTitleHeight = 64;
constexpr int kPadLineHeight = 36;
// The value column starts this far into the panel; a click on its left half
// steps a value down, on its right half up.
constexpr float kValueColumn = 0.66f;
// What the pad's buttons do; they are not bound here.
constexpr const char* kPadLine =
    "PAD:  STICK WALK, TURN   A FIRE   B JUMP   Y CAMERA   BACK PAUSE   START MENU";

// A volume as the screen and the file have it, without the float's noise.
double Hundredths(float volume) { return std::round(volume * 100.0) / 100.0; }

}  // namespace

// The rows are built once from the key actions known at this moment, so those must be set before
// the screen is made. Without a canvas or a font server the fonts stay null and nothing is drawn,
// while keys and clicks still work.
OptionsScreen::OptionsScreen(iObjectRegistry* r, iCelPlLayer* pl)
    : reg(r),
      physicalLayer(pl),
      canvas(csQueryRegistry<iGraphics2D>(r)),
      dumps(csQueryRegistry<iStateDumpRegistry>(r)),
      rows(csGetKeyActions()) {
  if (canvas && canvas->GetFontServer()) {
    titleFont = canvas->GetFontServer()->LoadFont(kFont, kTitleSize);
    rowFont = canvas->GetFontServer()->LoadFont(kFont, kRowSize);
    padFont = canvas->GetFontServer()->LoadFont(kFont, kPadSize);
  }
  if (dumps) dumps->AddDumper(this);
}

// Undoes both registrations, the frame callback and the dumper, so neither calls a destroyed
// object.
OptionsScreen::~OptionsScreen() {
  Close();
  if (dumps) dumps->RemoveDumper(this);
}

void OptionsScreen::Open() {
  // Keeps a second call from registering the frame callback twice and from moving the selection.
  if (open) return;
  open = true;
  // Starts at the first row and drops any wait for a key left from the last time.
  rows.Select(0);
  physicalLayer->CallbackEveryFrame(this, CEL_EVENT_POST);
}

void OptionsScreen::Close() {
  if (!open) return;
  open = false;
  physicalLayer->RemoveCallbackEveryFrame(this, CEL_EVENT_POST);
}

// The settings were already altered in memory by the rows; here they take effect and then go to
// the file. The result is true for Back alone.
bool OptionsScreen::Apply(OptionsRows::Outcome outcome) {
  if (outcome == OptionsRows::Outcome::Changed) {
    csApplySettings(reg);
    csSaveSettings();
  }
  return outcome == OptionsRows::Outcome::Back;
}

bool OptionsScreen::Key(const iEvent& event, bool padInUse) {
  if (event.keyEventType != csKeyEventTypeDown) return false;
  csSettings& settings = csGetSettings();
  const std::string name = csKeyNameFromCode(event.rawCode);
  // Comes before the keys' menu meanings: while a row waits, "up" is offered for binding instead
  // of moving, and Escape gives up the wait instead of leaving the screen.
  if (rows.WaitingForKey()) return Apply(rows.BindKey(name, settings));
  const bool choose = name == "return" || (padInUse && name == "s");
  const bool back = name == "escape" || (padInUse && name == "d");
  if (back) return true;
  if (choose) return Apply(rows.Activate(settings));
  if (name == "up" || name == "down") rows.Move(name == "up" ? -1 : 1);
  // The result can be dropped because Adjust never reports Back.
  if (name == "left" || name == "right") Apply(rows.Adjust(name == "left" ? -1 : 1, settings));
  return false;
}

bool OptionsScreen::Click(int x, int y) {
  // A click may come before the first frame is drawn or after the canvas changed size, so the
  // geometry is worked out anew.
  Layout();
  const size_t row = RowAt(x, y);
  if (row >= rows.Count()) return false;
  // Also ends a wait on another row; a click on a key row then starts its own wait through
  // Activate below.
  rows.Select(row);
  csSettings& settings = csGetSettings();
  const OptionsRows::Kind kind = rows.KindOf(row);
  const bool volume =
      kind == OptionsRows::Kind::MusicVolume || kind == OptionsRows::Kind::EffectsVolume;
  const int valueX = panelX + static_cast<int>(panelW * kValueColumn);
  // On a canvas 1024 wide the panel spans 152 to 872 and the value column starts at 627, so the
  // middle is 749: a click at 700 turns a volume down, one at 800 up. A click on the label counts
  // as down too.
  const int valueMiddle = valueX + (panelX + panelW - valueX) / 2;
  if (volume) return Apply(rows.Adjust(x < valueMiddle ? -1 : 1, settings));
  return Apply(rows.Activate(settings));
}

void OptionsScreen::Layout() {
  // Without a canvas a fixed size stands in, so clicks still find rows.
  const int width = canvas ? canvas->GetWidth() : 1024;
  const int height = canvas ? canvas->GetHeight() : 768;
  panelW = std::min(kPanelWidth, width - 2 * kMargin);
  panelX = (width - panelW) / 2;
  const int count = static_cast<int>(rows.Count());
  // Rows shrink to fit a low canvas. With 14 rows, a height of 768 leaves 620 pixels, 44 a row,
  // held to 34; a height of 480 leaves 332, so rows are 23 high.
  rowH = std::min(kMaxRowHeight,
                  (height - 2 * kMargin - kTitleHeight - kPadLineHeight) / std::max(count, 1));
  const int panelH = kTitleHeight + rowH * count + kPadLineHeight;
  panelY = std::max(kMargin / 2, (height - panelH) / 2);
  firstRowY = panelY + kTitleHeight;
}

size_t OptionsScreen::RowAt(int x, int y) const {
  // The test against firstRowY is needed because integer division rounds toward zero: 10 pixels
  // above the first row would otherwise count as row 0. A canvas too low for rows gives a height
  // of 0 or less, which must not reach the division.
  if (x < panelX || x >= panelX + panelW || y < firstRowY || rowH <= 0) return rows.Count();
  // Held to Count(), so the pad line and the space below it are no row.
  return std::min(static_cast<size_t>((y - firstRowY) / rowH), rows.Count());
}

void OptionsScreen::TickEveryFrame() {
  // The row font is required; the title and pad fonts may be missing, and Draw copes without them.
  if (open && canvas && rowFont) Draw();
}

void OptionsScreen::Draw() {
  Layout();
  const int panelH = kTitleHeight + rowH * static_cast<int>(rows.Count()) + kPadLineHeight;
  // The menu's own look: its dark blue bar under light text.
  canvas->DrawBox(0, 0, canvas->GetWidth(), canvas->GetHeight(), canvas->FindRGB(0, 0, 0, 90));
  canvas->DrawBox(panelX, panelY, panelW, panelH, canvas->FindRGB(16, 20, 32, 225));
  int w = 0, h = 0;
  if (titleFont) {
    titleFont->GetDimensions("OPTIONS", w, h);
    canvas->Write(titleFont, panelX + (panelW - w) / 2, panelY + (kTitleHeight - h) / 2,
                  canvas->FindRGB(255, 214, 110), -1, "OPTIONS");
  }
  for (size_t row = 0; row < rows.Count(); ++row)
    DrawRow(row, firstRowY + static_cast<int>(row) * rowH);
  const std::string& refusal = rows.Refusal();
  const char* bottom = refusal.empty() ? kPadLine : refusal.c_str();
  // A refusal takes the place of the pad line in the larger row font, which also stands in when
  // the pad font is missing.
  iFont* font = refusal.empty() && padFont ? padFont : rowFont;
  font->GetDimensions(bottom, w, h);
  canvas->Write(font, panelX + (panelW - w) / 2,
                firstRowY + rowH * static_cast<int>(rows.Count()) + (kPadLineHeight - h) / 2,
                refusal.empty() ? canvas->FindRGB(170, 180, 200) : canvas->FindRGB(255, 120, 100),
                -1, bottom);
}

void OptionsScreen::DrawRow(size_t row, int y) {
  const bool selected = row == rows.Selected();
  const bool back = rows.KindOf(row) == OptionsRows::Kind::Back;
  // Selected rows in NEW GAME's blue, BACK in EXIT's red, as in the menu.
  if (selected || back) {
    const int fill = !back      ? canvas->FindRGB(34, 78, 150)
                     : selected ? canvas->FindRGB(160, 52, 58)
                                : canvas->FindRGB(120, 40, 44);
    // Inset by a pixel above and below, so neighbouring filled rows stay apart.
    canvas->DrawBox(panelX + 4, y + 1, panelW - 8, rowH - 2, fill);
  }
  if (selected) {
    const int border = back ? canvas->FindRGB(255, 200, 200) : canvas->FindRGB(190, 215, 255);
    // Drawn after the fill, or the fill would cover this strip at the left edge.
    canvas->DrawBox(panelX + 4, y + 1, 3, rowH - 2, border);
  }
  const std::string label = rows.Label(row);
  int w = 0, h = 0;
  rowFont->GetDimensions(label.c_str(), w, h);
  const int textY = y + (rowH - h) / 2;
  const int white = canvas->FindRGB(255, 255, 255);
  if (back) {
    canvas->Write(rowFont, panelX + (panelW - w) / 2, textY, white, -1, label.c_str());
    return;
  }
  canvas->Write(rowFont, panelX + kMargin, textY, white, -1, label.c_str());
  const std::string value = rows.Value(row, csGetSettings());
  const int valueX = panelX + static_cast<int>(panelW * kValueColumn);
  const bool steps = rows.KindOf(row) != OptionsRows::Kind::Key;
  // The arrows hint at left and right, which do nothing on a key row, so key rows go without them.
  const std::string shown = steps && selected ? "<  " + value + "  >" : value;
  canvas->Write(rowFont, valueX, textY, canvas->FindRGB(255, 214, 110), -1, shown.c_str());
}

void OptionsScreen::DumpState(nlohmann::json& root) {
  const csSettings& s = csGetSettings();
  nlohmann::json keys = nlohmann::json::object();
  std::span<const csKeyAction> actions = csGetKeyActions();
  // Stops at the shorter list, as the settings may hold fewer keys than there are actions.
  for (size_t i = 0; i < actions.size() && i < s.keys.size(); ++i)
    keys[actions[i].name] = s.keys[i];
  const char* edges = s.smoothEdges == csEdgeSmoothing::On    ? "on"
                      : s.smoothEdges == csEdgeSmoothing::Off ? "off"
                                                              : "auto";
  // Volumes pass through Hundredths because 0.7f widened to double would be written as
  // 0.699999988.
  root["options"] = {{"open", open},
                     {"selected", rows.Name(rows.Selected())},
                     {"waiting_for_key", rows.WaitingForKey()},
                     {"music_volume", Hundredths(s.musicVolume)},
                     {"effects_volume", Hundredths(s.sfxVolume)},
                     {"full_screen", s.fullscreen},
                     {"smooth_edges", edges},
                     {"pause_on_focus_loss", s.pauseOnFocusLoss},
                     {"window", {s.width, s.height}},
                     {"keys", keys}};
}
