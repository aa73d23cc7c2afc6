// "pcbillboard": a clickable 2D image or text.
#pragma once

#include <string>

#include "entity/api/pc/billboard.h"
#include "entity/pc/pc_common.h"

class celPcBillboard : public celPcCommon<celPcBillboard, iPcBillboard> {
 public:
  explicit celPcBillboard(iObjectRegistry* reg) : celPcCommon(reg) {}

  const char* GetName() const override { return "pcbillboard"; }
  void SetText(const char* t) override { text = t ? t : ""; }
  bool SetImage(const char*) override { return false; }
  void SetPosition(int px, int py) override { x = px, y = py; }
  void SetSize(int pw, int ph) override { w = pw, h = ph; }
  void SetTextColor(int, int, int) override {}
  void SetBackgroundColor(int, int, int) override {}
  void SetClickable(bool c) override { clickable = c; }
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  bool IsVisible() const override { return visible; }

 private:
  std::string text;
  int x = 0, y = 0, w = 0, h = 0;
  bool clickable = true, visible = false;
};
