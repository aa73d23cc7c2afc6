/*
 * Sums the times of frames until half a second has gone by, then formats the averages into two
 * lines and starts again. Draw shows the lines last finished, so Record must be called for each
 * frame and Draw may come at any time.
 */
#include "engine/app/frame_overlay.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kAveragePeriod = 0.5;  // seconds of frames behind each figure
constexpr const char* kFontName = "*small";
constexpr float kFontSize = 10.0f;
constexpr int kMargin = 8;
constexpr int kLineGap = 2;

int Percent(double part, double whole) {
  // Rounds to the nearest, each part by itself: three equal parts show 33% each, 99 together.
  return whole > 0 ? static_cast<int>(part * 100.0 / whole + 0.5) : 0;
}

}  // namespace

void csFrameOverlay::Record(const Times& t) {
  sum.game += t.game;
  sum.scene += t.scene;
  sum.drawing += t.drawing;
  sum.frame += t.frame;
  ++frames;
  // With frames of 0.03 s the 17th brings the sum to 0.51 s, which gives 33.3 fps and 30.0 ms.
  if (sum.frame < kAveragePeriod) return;
  double busy = sum.game + sum.scene + sum.drawing;
  std::snprintf(lines[0], kLineLength, "%.1f fps   frame %.1f ms   busy %.1f ms",
                frames / sum.frame, sum.frame * 1000.0 / frames, busy * 1000.0 / frames);
  std::snprintf(lines[1], kLineLength, "game %d%%   scene %d%%   drawing %d%%",
                Percent(sum.game, busy), Percent(sum.scene, busy), Percent(sum.drawing, busy));
  sum = Times();
  frames = 0;
}

void csFrameOverlay::Draw(iGraphics2D* canvas) {
  if (!shown || !canvas || lines[0][0] == '\0') return;
  // Loaded at the first draw that needs it, then kept; tried again at the next draw if that
  // failed.
  if (!font && canvas->GetFontServer())
    font = canvas->GetFontServer()->LoadFont(kFontName, kFontSize);
  if (!font) return;
  int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
  font->GetDimensions(lines[0], w0, h0);
  font->GetDimensions(lines[1], w1, h1);
  int width = std::max(w0, w1);
  // Bottom right: the game's own texts and buttons keep the top corners.
  int x = canvas->GetWidth() - width - kMargin;
  int y = canvas->GetHeight() - kMargin - h0 - kLineGap - h1;
  int fg = canvas->FindRGB(255, 255, 255);
  int bg = canvas->FindRGB(0, 0, 0, 160);
  canvas->Write(font, x, y, fg, bg, lines[0]);
  canvas->Write(font, x, y + h0 + kLineGap, fg, bg, lines[1]);
}
