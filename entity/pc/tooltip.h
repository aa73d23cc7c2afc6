// "pctooltip": a line of text drawn over the view every frame.
#pragma once

#include <string>

#include "engine/api/graphics.h"
#include "entity/api/pc/tooltip.h"
#include "entity/pc/pc_common.h"

// Setters only store their values, so text and colours may change while shown or hidden; the next
// frame's drawing picks them up.
class celPcTooltip : public celPcCommon<celPcTooltip, iPcTooltip, iCelTimerListener> {
 public:
  explicit celPcTooltip(iObjectRegistry* reg);
  ~celPcTooltip() override { Detach(); }

  const char* GetName() const override { return "pctooltip"; }
  void SetText(const char* t) override { text = t ? t : ""; }
  const char* GetText() const override { return text.c_str(); }
  void Show(int x, int y) override;
  void Hide() override;
  bool IsVisible() const override { return visible; }
  void SetTextColor(int r, int g, int b) override;
  void SetBackgroundColor(int r, int g, int b) override;
  void Detach() override;
  void DumpState(nlohmann::json& entity) override;

  void TickEveryFrame() override;

 private:
  csRef<iGraphics2D> canvas;
  // Stays null without a canvas or font server, and then nothing is drawn.
  csRef<iFont> font;
  std::string text;
  int x = 0, y = 0;
  bool visible = false;
  int fgR = 0, fgG = 0, fgB = 0;
  // Any component below zero means no background colour is looked up.
  int bgR = 255, bgG = 255, bgB = 180;
};
