/*
 * Ties a picture to its image, dropping that reference before the canvas hears which image was
 * released.
 */
#include "engine/render/canvas_image.h"

#include "engine/render/gl_canvas.h"

csCanvasImage::csCanvasImage(csGLCanvas* canvas, iImage* image)
    : canvas(canvas), image(image), width(image->GetWidth()), height(image->GetHeight()) {}

csCanvasImage::~csCanvasImage() {
  const iImage* key = image;
  image = nullptr;
  if (canvas) canvas->ImageReleased(key);
}
