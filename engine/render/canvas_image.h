// A picture the canvas draws (iTextureHandle). It keeps its decoded image
// alive, and with it the image's texture in the canvas's texture cache, the
// one the 3D scene draws from too; the texture goes when the last reference
// to the image does. It tells the canvas when it lets go, so a picture only
// the 2D side used is freed at once instead of at the next frame.
#pragma once

#include "engine/api/graphics.h"
#include "engine/api/image.h"

class csGLCanvas;

class csCanvasImage : public scfImplementation<csCanvasImage, iTextureHandle> {
 public:
  // `canvas` may be null (a picture made for no canvas keeps only its size).
  csCanvasImage(csGLCanvas* canvas, iImage* image);
  ~csCanvasImage() override;

  int GetWidth() const override { return width; }
  int GetHeight() const override { return height; }
  iImage* GetImage() const override { return image; }

 private:
  csWeakRef<csGLCanvas> canvas;  // the canvas may close or die first
  csRef<iImage> image;
  int width, height;
};
