// The 3D view: a camera in a sector and the part of the canvas it draws on.
//
//   csRef<iView> view(csCreateView(engine, g3d));
//   startPosition->Load(view->GetCamera());
//   ... each frame, between g3d->BeginDraw(CSDRAW_3DGRAPHICS) and the 2D pass:
//   view->Draw();
#pragma once

#include "engine/api/camera.h"
#include "engine/api/graphics.h"
#include "engine/api/math.h"
#include "engine/api/ref.h"
#include "engine/api/scene.h"

struct iView : public virtual iBase {
  SCF_INTERFACE(iView, 1, 0, 0)
  virtual iEngine* GetEngine() = 0;
  virtual iGraphics3D* GetContext() = 0;
  virtual iCamera* GetCamera() = 0;
  virtual void SetCamera(iCamera* camera) = 0;
  // The part of the canvas drawn on, in pixels from the top left. An empty
  // rectangle (the default) means the whole canvas, whatever its size.
  virtual void SetRectangle(int x, int y, int width, int height) = 0;
  virtual csRect GetRectangle() = 0;
  // Draws the camera's sector: sky, then lit, textured, fogged geometry.
  // The aspect comes from the canvas size at the time of the call. Does
  // nothing with the null driver or without a sector; meshes still get their
  // NextFrame calls only when drawn.
  virtual void Draw() = 0;
  // Draws the 3D at this fraction (0.25 to 1) of the rectangle's pixels in
  // each direction and stretches it over the rectangle: a quarter of the
  // pixel work at 0.5, for software rasterisers. 1 (the default) is full.
  virtual void SetResolutionScale(float scale) = 0;
  virtual float GetResolutionScale() const = 0;
  // Projects a world point to canvas pixels (top-left origin) with the
  // current camera and canvas size. False when the point is behind the eye.
  virtual bool WorldToScreen(const csVector3& world, float& x, float& y) = 0;
  // The world-space direction from the eye through canvas pixel (x, y).
  virtual csVector3 ScreenToWorldDirection(float x, float y) = 0;
};

// A view of `engine` drawn through `g3d`, with a fresh camera (no sector).
csPtr<iView> csCreateView(iEngine* engine, iGraphics3D* g3d);
