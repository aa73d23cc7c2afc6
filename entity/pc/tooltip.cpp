/*
 * Keeps a text on the 2D canvas by writing it again each frame. Show registers a callback at
 * CEL_EVENT_POST, TickEveryFrame draws with the current text, place and colours, and Hide or
 * Detach removes the callback.
 */
#include "entity/pc/tooltip.h"

namespace {
constexpr const char* kFontName = "*large";
constexpr float kFontSize = 9.0f;
}  // namespace

celPcTooltip::celPcTooltip(iObjectRegistry* reg)
    : celPcCommon(reg), canvas(csQueryRegistry<iGraphics2D>(reg)) {
  if (canvas && canvas->GetFontServer())
    font = canvas->GetFontServer()->LoadFont(kFontName, kFontSize);
}

void celPcTooltip::Show(int px, int py) {
  x = px;
  y = py;
  // Registered only when going from hidden to visible; a further Show just moves the text.
  if (!visible && pl) pl->CallbackEveryFrame(this, CEL_EVENT_POST);
  visible = true;
}

void celPcTooltip::Hide() {
  if (visible && pl) pl->RemoveCallbackEveryFrame(this, CEL_EVENT_POST);
  visible = false;
}

void celPcTooltip::Detach() { Hide(); }

void celPcTooltip::SetTextColor(int r, int g, int b) { fgR = r, fgG = g, fgB = b; }
void celPcTooltip::SetBackgroundColor(int r, int g, int b) { bgR = r, bgG = g, bgB = b; }

void celPcTooltip::TickEveryFrame() {
  if (!canvas || !font || text.empty()) return;
  int fg = canvas->FindRGB(fgR, fgG, fgB);
  // One negative component is enough to pass -1 instead of a looked-up colour.
  int bg = bgR < 0 || bgG < 0 || bgB < 0 ? -1 : canvas->FindRGB(bgR, bgG, bgB);
  canvas->Write(font, x, y, fg, bg, text.c_str());
}

void celPcTooltip::DumpState(nlohmann::json& entity) {
  entity["tooltip"] = {{"text", text}, {"x", x}, {"y", y}, {"visible", visible}};
}
