// What the frame benchmarks share: one frame drawn the way the game draws
// it, and the CPU time of the whole process.
#pragma once

#include <epoxy/gl.h>

#include <ctime>

#include "tests/engine/render3d_env.h"

// 1280x720: the size every frame benchmark measures at.
inline constexpr int kBenchWidth = 1280;
inline constexpr int kBenchHeight = 720;

// Clear, the scene when asked, present; glFinish makes the GPU's share of
// the cost land inside the frame.
inline void DrawBenchFrame(SceneWindow& w, bool scene) {
  w.g3d->BeginDraw(CSDRAW_3DGRAPHICS | CSDRAW_CLEARSCREEN | CSDRAW_CLEARZBUFFER);
  if (scene) w.view->Draw();
  w.g3d->FinishDraw();
  w.g3d->Print(nullptr);
  glFinish();
}

// Seconds of CPU over all the process's threads.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
