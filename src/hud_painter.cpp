/*
 * Turns the HUD's finished decisions into boxes, images and text on the canvas. Load must come
 * first: it draws the arrows once for each direction and colour, so that a frame only has to pick
 * the nearest image. A canvas pointer is kept only while there is something to draw on, and the
 * public drawing methods return at once without it. The font may be missing on its own; then the
 * shapes are drawn without their text.
 */
#include "src/hud_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kFontName = "*large";
constexpr float kFontSize = 12.0f;
constexpr int kArrowPixels = 32;
// One image for every 22.5 degrees, so an arrow is at most 11.25 degrees off its true bearing.
constexpr float kDegreesPerDirection = 360.0f / 16;
constexpr float kPi = 3.14159265f;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kEnemyColour{255, 176, 32};
constexpr Rgb kSpitColour{255, 48, 32};
constexpr Rgb kAimColour{255, 255, 255};

// Arrows shrink with distance: the nearest threats are the biggest.
constexpr float kNearArrow = 44.0f, kFarArrow = 22.0f;
constexpr float kNearDistance = 8.0f;
constexpr int kMarkerArrow = 18;
constexpr int kWarningBox = 28;
constexpr int kFlashDepth = 90;
constexpr int kFlashBands = 6;

// An arrow pointing along the screen direction of `bearing` (ahead is up),
// in `colour` with a dark rim, as tightly packed RGBA rows.
std::vector<uint8_t> ArrowPixels(float bearing, Rgb colour) {
  // Starts fully transparent black, so the rim below needs to set no more than its alpha.
  std::vector<uint8_t> rgba(kArrowPixels * kArrowPixels * 4, 0);
  float radians = bearing * kPi / 180.0f;
  // Image rows run downwards, hence the minus signs: bearing 0 gives (0, -1), up, and bearing 90
  // gives (-1, 0), left.
  float ux = -std::sin(radians), uy = -std::cos(radians);
  float half = kArrowPixels * 0.5f;
  for (int py = 0; py < kArrowPixels; ++py)
    for (int px = 0; px < kArrowPixels; ++px) {
      float dx = px + 0.5f - half, dy = py + 0.5f - half;
      // The pixel's centre split into its distance along the arrow and its distance from the
      // arrow's axis. The absolute value makes the two halves mirror images.
      float along = dx * ux + dy * uy, across = std::fabs(-dx * uy + dy * ux);
      // A long, narrow triangle from its base at -11 to its tip at +14, with
      // a notch in the base, so that it reads as pointing one way (a wide
      // one looks the same from all three corners).
      auto inside = [&](float grow) {
        // The half width shrinks evenly from 8 at the base to 0 at the tip. The notch cuts 5.6 to
        // either side at the base and closes 7 units further up. Growing by 2 moves tip, base and
        // sides outwards, which leaves the rim around the plain shape.
        float tip = 14.0f + grow, base = -11.0f - grow, width = 8.0f + grow;
        bool triangle =
            along <= tip && along >= base && across <= width * (tip - along) / (tip - base);
        bool notch = along < base + 7.0f && across < (base + 7.0f - along) * 0.8f;
        return triangle && !notch;
      };
      uint8_t* p = &rgba[(py * kArrowPixels + px) * 4];
      if (inside(0)) {
        p[0] = colour.r, p[1] = colour.g, p[2] = colour.b, p[3] = 240;
      } else if (inside(2.0f)) {
        p[3] = 200;  // the dark rim keeps it readable on bright ground
      }
    }
  return rgba;
}

}  // namespace

void HudPainter::Load(iGraphics2D* g2d) {
  // Lets go of an earlier canvas and its images first, so a second call, even one that finds no
  // usable canvas, leaves nothing old behind.
  Unload();
  if (!g2d || std::strcmp(g2d->GetDriverName(), "null") == 0) return;
  canvas = g2d;
  if (iFontServer* fonts = canvas->GetFontServer()) font = fonts->LoadFont(kFontName, kFontSize);
  for (int i = 0; i < kDirections; ++i) {
    float bearing = i * kDegreesPerDirection;
    std::vector<uint8_t> enemy = ArrowPixels(bearing, kEnemyColour);
    std::vector<uint8_t> spit = ArrowPixels(bearing, kSpitColour);
    enemyArrows[i] = canvas->CreateImage(enemy.data(), kArrowPixels, kArrowPixels);
    spitArrows[i] = canvas->CreateImage(spit.data(), kArrowPixels, kArrowPixels);
  }
}

void HudPainter::Unload() {
  canvas = nullptr;
  font = nullptr;
  for (auto& a : enemyArrows) a = nullptr;
  for (auto& a : spitArrows) a = nullptr;
}

// The side bars leave out the corners, so that a translucent colour is not laid on twice there: a
// box of 28 with thickness 3 has sides 22 high. The canvas is not tested here; the callers do
// that.
void HudPainter::Outline(int x, int y, int w, int h, int t, int color) {
  canvas->DrawBox(x, y, w, t, color);
  canvas->DrawBox(x, y + h - t, w, t, color);
  canvas->DrawBox(x, y + t, t, h - 2 * t, color);
  canvas->DrawBox(x + w - t, y + t, t, h - 2 * t, color);
}

void HudPainter::Arrow(const ArrowSet& set, float bearing, float x, float y, float size) {
  float turns = bearing / kDegreesPerDirection;
  // Rounds to the nearest image and wraps around. A bearing of -100 is -4.44 turns, so -4, which
  // becomes 12, the image for 270 degrees; 360 comes back to 0.
  int index = static_cast<int>(std::lround(turns)) % kDirections;
  if (index < 0) index += kDirections;
  int s = static_cast<int>(size);
  canvas->DrawImage(set[index], static_cast<int>(x) - s / 2, static_cast<int>(y) - s / 2, s, s);
}

void HudPainter::Indicator(const HudIndicator& it) {
  if (!canvas) return;
  const bool spit = it.kind == ThreatKind::Spit;
  const Rgb colour = spit ? kSpitColour : kEnemyColour;
  const int fg = canvas->FindRGB(colour.r, colour.g, colour.b);
  const int shade = canvas->FindRGB(0, 0, 0, 150);
  switch (it.style) {
    case ThreatStyle::Edge: {
      float t =
          std::clamp((it.distance - kNearDistance) / (kSpitReach - kNearDistance), 0.0f, 1.0f);
      // Up to 8 units away the arrow is 44 pixels, at spit reach or beyond it is 22, and halfway
      // between them 33.
      float size = kNearArrow + (kFarArrow - kNearArrow) * t;
      Arrow(spit ? spitArrows : enemyArrows, it.bearing, it.x, it.y, size);
      if (!font) return;
      char text[16];
      std::snprintf(text, sizeof(text), spit ? "! %.0f" : "%.0f", it.distance);
      int w = 0, h = 0;
      font->GetDimensions(text, w, h);
      // The distance sits on the screen side of the arrow.
      float cx = canvas->GetWidth() * 0.5f, cy = canvas->GetHeight() * 0.5f;
      float dx = cx - it.x, dy = cy - it.y, len = std::sqrt(dx * dx + dy * dy);
      // Half the arrow and 12 pixels more, so the text's centre stands 34 pixels from a full-size
      // arrow towards the canvas's middle. An arrow exactly in the middle has no such direction,
      // and the length test then avoids dividing by zero.
      float off = size * 0.5f + 12.0f;
      int tx = static_cast<int>(it.x + (len > 0 ? dx / len * off : 0)) - w / 2;
      int ty = static_cast<int>(it.y + (len > 0 ? dy / len * off : 0)) - h / 2;
      canvas->Write(font, tx, ty, fg, shade, text);
      return;
    }
    // The image is 18 pixels high and centred 18 above the point, which leaves 9 pixels free
    // between it and the ant's top.
    case ThreatStyle::Marker:
      // A small arrow pointing down at the ant from above.
      Arrow(enemyArrows, 180.0f, it.x, it.y - kMarkerArrow, kMarkerArrow);
      return;
    case ThreatStyle::Warning:
      Outline(static_cast<int>(it.x) - kWarningBox / 2, static_cast<int>(it.y) - kWarningBox / 2,
              kWarningBox, kWarningBox, 3, fg);
      if (font)
        canvas->Write(font, static_cast<int>(it.x) + kWarningBox / 2 + 4,
                      static_cast<int>(it.y) - kWarningBox / 2, fg, shade, "!");
      return;
    case ThreatStyle::InView:
      return;  // the ant itself is plain to see
  }
}

void HudPainter::HitFlash(float bearing, float strength) {
  if (!canvas || strength <= 0) return;
  int w = canvas->GetWidth(), h = canvas->GetHeight();
  // Ahead is the top edge, left the left edge, behind the bottom.
  enum { Top, Left, Right, Bottom } side = Bottom;
  // Expects a bearing from -180 to 180. Exactly 45 or -45 still counts as ahead; 135 and -135 fall
  // through to behind.
  if (std::fabs(bearing) <= 45)
    side = Top;
  else if (bearing > 45 && bearing < 135)
    side = Left;
  else if (bearing < -45 && bearing > -135)
    side = Right;
  int band = kFlashDepth / kFlashBands;
  for (int i = 0; i < kFlashBands; ++i) {
    // Strongest at the edge, fading inward.
    int alpha = static_cast<int>(170.0f * strength * (kFlashBands - i) / kFlashBands);
    // At full strength the six bands, each 15 pixels deep, get alphas of 170, 141, 113, 85, 56 and
    // 28.
    int red = canvas->FindRGB(230, 20, 10, alpha);
    int d = i * band;
    switch (side) {
      case Top:
        canvas->DrawBox(0, d, w, band, red);
        break;
      case Bottom:
        canvas->DrawBox(0, h - d - band, w, band, red);
        break;
      case Left:
        canvas->DrawBox(d, 0, band, h, red);
        break;
      case Right:
        canvas->DrawBox(w - d - band, 0, band, h, red);
        break;
    }
  }
}

// The phase is the seconds since the hit. The frame shows for the first eighth of a second, is
// gone for the next, and so on, while the "-1" beside it stays steady.
void HudPainter::LivesChanged(int x, int y, float phase) {
  if (!canvas) return;
  // Blinks four times a second.
  bool on = static_cast<int>(phase * 8.0f) % 2 == 0;
  int red = canvas->FindRGB(255, 40, 30);
  if (on) Outline(x - 8, y - 6, 96, 28, 3, red);
  if (font) canvas->Write(font, x + 96, y - 4, red, canvas->FindRGB(0, 0, 0, 120), "-1");
}

void HudPainter::AimMark(float x, float y, float nearness) {
  if (!canvas) return;
  int alpha = static_cast<int>(90 + 140 * std::clamp(nearness, 0.0f, 1.0f));
  // The nearest mark is 12 by 6 pixels and the sixth, with a nearness of 1/6, 6 by 3. The alpha is
  // clamped but the size is not, so callers should stay within 0 to 1.
  int s = 3 + static_cast<int>(3 * nearness);
  canvas->DrawBox(static_cast<int>(x) - s, static_cast<int>(y) - s / 2, 2 * s, s,
                  canvas->FindRGB(kAimColour.r, kAimColour.g, kAimColour.b, alpha));
}

void HudPainter::Crosshair(float x, float y) {
  if (!canvas) return;
  int c = canvas->FindRGB(kAimColour.r, kAimColour.g, kAimColour.b, 220);
  int shade = canvas->FindRGB(0, 0, 0, 160);
  int ix = static_cast<int>(x), iy = static_cast<int>(y);
  // The first pass lays down dark arms one pixel larger on every side and the second puts the
  // light ones on top; in the other order the dark would cover them. The arms run from 5 to 14
  // pixels off the centre, which keeps the target itself free.
  for (int pass = 0; pass < 2; ++pass) {
    int colour = pass == 0 ? shade : c;
    int grow = pass == 0 ? 1 : 0;
    canvas->DrawBox(ix - 14 - grow, iy - 1 - grow, 9 + 2 * grow, 2 + 2 * grow, colour);
    canvas->DrawBox(ix + 5 - grow, iy - 1 - grow, 9 + 2 * grow, 2 + 2 * grow, colour);
    canvas->DrawBox(ix - 1 - grow, iy - 14 - grow, 2 + 2 * grow, 9 + 2 * grow, colour);
    canvas->DrawBox(ix - 1 - grow, iy + 5 - grow, 2 + 2 * grow, 9 + 2 * grow, colour);
  }
}
