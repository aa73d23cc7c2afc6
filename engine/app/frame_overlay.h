// The frame-time overlay (F3): frames per second, frame time and how the
// busy part of a frame splits between the game's code, the 3D scene and
// drawing, averaged over half a second so the numbers can be read.
#pragma once

#include "engine/api/graphics.h"

class csFrameOverlay {
 public:
  // What one frame spent, in seconds. `frame` is the whole period from one
  // frame's start to the next, waiting included.
  struct Times {
    double game = 0, scene = 0, drawing = 0, frame = 0;
  };

  void Toggle() { shown = !shown; }
  bool IsShown() const { return shown; }
  void Record(const Times& times);
  // Writes the two lines in the top right corner of `canvas`.
  void Draw(iGraphics2D* canvas);
  // The lines as drawn; empty until the first half second is over.
  const char* Line(int index) const { return lines[index]; }

 private:
  static constexpr int kLineLength = 96;
  bool shown = false;
  Times sum;
  int frames = 0;
  csRef<iFont> font;
  char lines[2][kLineLength] = {};
};
