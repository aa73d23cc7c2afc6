// The canvas's GL side, for the engine's own 3D drawing (the scene
// renderer). Engine-internal: the game draws through iGraphics2D/iGraphics3D.
//
//   csRef<iGLContext> gl = scfQueryInterface<iGLContext>(g3d->GetDriver2D());
//   if (gl && gl->HasContext()) { gl->Flush2D(); ... draw 3D ... }
//
// The 2D batch sets every piece of GL state it relies on each time it draws
// (program, VAO, blending, depth test off, culling off, viewport), so 3D code
// may leave GL in any state; it must likewise set the state it needs itself.
#pragma once

#include "engine/api/ref.h"

struct SDL_Window;

struct iGLContext : public virtual iBase {
  SCF_INTERFACE(iGLContext, 1, 0, 0)
  // True while a GL context is open and current (never for the null driver).
  virtual bool HasContext() const = 0;
  // The size in pixels of the surface being drawn on; the canvas's mode
  // before the window opens.
  virtual void GetDrawableSize(int& width, int& height) = 0;
  // Draws the 2D quads queued so far, so that 3D drawn next lands on top of
  // them and 2D queued after lands on top of the 3D.
  virtual void Flush2D() = 0;
  // The window, or null (null driver, or not open).
  virtual SDL_Window* GetWindow() const = 0;
  // Switches a window between full screen (at the desktop's resolution, no
  // mode change) and the window size it had before. False without a window.
  virtual bool ToggleFullscreen() = 0;
  // False while the window is minimised or hidden: nobody sees a frame.
  // True for the surfaces that are no window (offscreen and null).
  virtual bool IsShown() const = 0;
  // The refresh rate of the display the window is on, in Hz; 0 when unknown.
  virtual int GetRefreshRate() const = 0;
};
