#pragma once

#include "entity/api/propclass.h"

// "pctooltip": one line of text drawn over the view every frame.
struct iPcTooltip : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcTooltip, iCelPropertyClass, 0, 0, 1)
  virtual void SetText(const char* text) = 0;
  virtual const char* GetText() const = 0;
  virtual void Show(int x, int y) = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetTextColor(int r, int g, int b) = 0;
  // (−1, −1, −1): no background box.
  virtual void SetBackgroundColor(int r, int g, int b) = 0;
};
