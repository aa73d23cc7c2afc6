// "pcbillboard": a clickable 2D button, picture or caption drawn over the
// view. Positions may follow the canvas size ("center", "NN%", or pixels
// from the right or bottom edge when negative), so one map fits any mode.
#pragma once

#include <memory>
#include <string>

#include "engine/api/event.h"
#include "engine/api/graphics.h"
#include "engine/api/image.h"
#include "entity/api/pc/billboard.h"
#include "entity/pc/billboard_images.h"
#include "entity/pc/pc_common.h"

class celPcBillboard
    : public celPcCommon<celPcBillboard, iPcBillboard, iCelTimerListener, iEventHandler> {
 public:
  // `shared` holds the pictures shared with the other billboards of the
  // same factory; null shares with none.
  explicit celPcBillboard(iObjectRegistry* reg,
                          std::shared_ptr<celBillboardImages> shared = nullptr);
  ~celPcBillboard() override { Detach(); }

  const char* GetName() const override { return "pcbillboard"; }
  void SetText(const char* text) override;
  bool SetImage(const char* vfsPath) override;
  void SetPosition(int x, int y) override;
  void SetSize(int w, int h) override;
  void SetTextColor(int r, int g, int b) override { textColor = {r, g, b}; }
  void SetBackgroundColor(int r, int g, int b) override { backgroundColor = {r, g, b}; }
  void SetClickable(bool c) override { clickable = c; }
  void Show() override;
  void Hide() override;
  bool IsVisible() const override { return visible; }
  void Detach() override;
  void DumpState(nlohmann::json& entity) override;
  bool SetPropertyValue(const char* name, const celData& value) override;

  // Draws the billboard (post-view callback).
  void TickEveryFrame() override;
  // The left button and the pointer: a button acts when the button is
  // released over the billboard it went down on.
  bool HandleEvent(iEvent& ev) override;
  // Whether the pointer is over this clickable billboard.
  bool IsHovered() const { return hovered; }

  // Where one edge of the billboard goes along one canvas axis.
  struct Placement {
    enum class Mode { Pixels, FromEnd, Centre, Percent };
    Mode mode = Mode::Pixels;
    float value = 0;  // pixels for Pixels and FromEnd, 0..100 for Percent
  };
  struct Rgb {
    int r = -1, g = -1, b = -1;  // -1: none
    bool IsSet() const { return r >= 0 && g >= 0 && b >= 0; }
  };

  // The billboard's rectangle on the current canvas, in pixels.
  csRect GetScreenRect();

 private:
  void Measure();
  void DropImage();
  void DrawBox(const csRect& r, int color, int inset, int radius);
  int ToColor(const Rgb& c, int alpha = 255);
  bool Contains(int px, int py);
  static bool ReadPlacement(const celData& value, Placement& out);
  static bool ReadColor(const celData& value, Rgb& out);

  csRef<iGraphics2D> canvas;
  csRef<iFont> font;
  float fontSize;
  bool measured = false;
  int textWidth = 0, textHeight = 0;

  std::string text;
  std::shared_ptr<celBillboardImages> images;
  std::string imagePath;
  csRef<iTextureHandle> image;
  Placement x, y;
  int width = 0, height = 0;  // 0: fit the text (or the image)
  Rgb textColor{255, 255, 255};
  Rgb backgroundColor;
  Rgb borderColor;
  bool clickable = true;
  bool visible = true;     // map billboards show without being told to
  bool drawing = false;    // registered for the post-view callback
  bool listening = false;  // registered for mouse events
  csEventID mouseDown = 0;
  csEventID mouseUp = 0;
  csEventID mouseMove = 0;
  bool hovered = false;  // the pointer is over it
  bool pressed = false;  // the button went down on it and is not up yet
};

// Makes billboards that share the pictures they show with one another.
class celPcBillboardFactory
    : public scfImplementation<celPcBillboardFactory, iCelPropertyClassFactory> {
 public:
  explicit celPcBillboardFactory(iObjectRegistry* reg) : object_reg(reg) {}
  const char* GetName() const override { return "pcbillboard"; }
  csPtr<iCelPropertyClass> CreatePropertyClass() override {
    return csPtr<iCelPropertyClass>(new celPcBillboard(object_reg, images));
  }

 private:
  iObjectRegistry* object_reg;
  // Shared with the billboards made, which may outlive the factory.
  std::shared_ptr<celBillboardImages> images = std::make_shared<celBillboardImages>();
};
