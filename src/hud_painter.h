// Draws the fight's HUD on the canvas: threat arrows and marks, the red
// flash of a hit, the eye-catcher on the lives, the aim guide. Everything
// it draws with is made once at load.
#pragma once

#include <array>

#include "engine/api/graphics.h"
#include "src/threat_view.h"

class HudPainter {
 public:
  // Makes the arrow pictures and loads the font; without a canvas (or with
  // the null driver) it stays idle and every call draws nothing.
  void Load(iGraphics2D* canvas);
  void Unload();
  bool IsDrawing() const { return canvas != nullptr; }

  void Indicator(const HudIndicator& indicator);
  // A red band along the side of the screen the hit came from; `strength`
  // from 1 (just hit) to 0 (gone).
  void HitFlash(float bearing, float strength);
  // Draws the eye to the lives text at (x, y) after it changed; `phase` in
  // seconds since the change.
  void LivesChanged(int x, int y, float phase);
  // A mark on the ground where the shot will pass.
  void AimMark(float x, float y, float nearness);
  void Crosshair(float x, float y);

 private:
  static constexpr int kDirections = 16;
  using ArrowSet = std::array<csRef<iTextureHandle>, kDirections>;

  void Outline(int x, int y, int w, int h, int thickness, int color);
  void Arrow(const ArrowSet& set, float bearing, float x, float y, float size);

  iGraphics2D* canvas = nullptr;  // borrowed: the application keeps it
  csRef<iFont> font;
  ArrowSet enemyArrows, spitArrows;
};
