#pragma once

#include "entity/api/propclass.h"

// "pcbillboard": a clickable 2D image or text at a screen position. A click
// inside it sends "pcbillboard_select" to the entity's behaviour.
struct iPcBillboard : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcBillboard, iCelPropertyClass, 0, 0, 1)
  virtual void SetText(const char* text) = 0;
  // A PNG image in the VFS; false when it cannot be read.
  virtual bool SetImage(const char* vfsPath) = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual void SetSize(int w, int h) = 0;
  virtual void SetTextColor(int r, int g, int b) = 0;
  virtual void SetBackgroundColor(int r, int g, int b) = 0;
  virtual void SetClickable(bool clickable) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
};
