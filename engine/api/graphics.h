// The canvas, the renderer and fonts.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/api/ref.h"

struct iImage;

struct csRect {
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

struct iFont : public virtual iBase {
  SCF_INTERFACE(iFont, 1, 0, 0)
  // The size in pixels of `text` written with this font.
  virtual void GetDimensions(const char* text, int& width, int& height) = 0;
  virtual float GetSize() const = 0;
};

struct iFontServer : public virtual iBase {
  SCF_INTERFACE(iFontServer, 1, 0, 0)
  // "*large" is the built-in bold sans face; an unknown name gives no font.
  virtual csPtr<iFont> LoadFont(const char* name, float size) = 0;
};

// A picture for the canvas to draw, made by iGraphics2D::CreateImage. Its
// texture is the one 3D drawing of the same iImage uses, and lives as long
// as references to the picture (or to its iImage) do. With the null driver
// it has a size and no texture.
struct iTextureHandle : public virtual iBase {
  SCF_INTERFACE(iTextureHandle, 1, 0, 0)
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual iImage* GetImage() const = 0;
};

// Receives each presented image; the script runner takes screenshots here.
struct iPresentListener {
  virtual ~iPresentListener() = default;
  virtual void OnPresent() = 0;
};

struct iGraphics2D : public virtual iBase {
  SCF_INTERFACE(iGraphics2D, 3, 0, 0)
  virtual bool BeginDraw() = 0;
  virtual void FinishDraw() = 0;
  // Shows what was drawn; a null area means the whole canvas.
  virtual void Print(const csRect* area) = 0;
  // Colours are values from FindRGB: 0xTTRRGGBB with the transparency
  // (255 - alpha) on top, so opaque colours are never -1, "no colour".
  virtual int FindRGB(int r, int g, int b, int a = 255) = 0;
  virtual void Clear(int color) = 0;
  virtual void DrawBox(int x, int y, int w, int h, int color) = 0;
  // Writes `text` with its top-left corner at (x, y); bg -1 draws no box.
  virtual void Write(iFont* font, int x, int y, int fg, int bg, const char* text,
                     unsigned flags = 0) = 0;
  // A picture of `image` for DrawImage; null for no image or an empty one.
  virtual csPtr<iTextureHandle> CreateImage(iImage* image) = 0;
  // A picture of a copy of tightly packed RGBA rows, top row first.
  virtual csPtr<iTextureHandle> CreateImage(const uint8_t* rgba, int width, int height) = 0;
  // Draws `image` stretched over the rectangle; nothing for null.
  virtual void DrawImage(iTextureHandle* image, int x, int y, int w, int h) = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual iFontServer* GetFontServer() = 0;
  // The image being presented, read back as tightly packed RGBA rows from
  // the top. False for the null driver, which draws nothing.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  virtual void SetPresentListener(iPresentListener* listener) = 0;
  // Gives the window the icon desktops show for it (tightly packed RGBA
  // rows from the top). Nothing happens without a window.
  virtual void SetIcon(const uint8_t* rgba, int width, int height) = 0;
  // The name of the video driver: "opengl", "offscreen" or "null".
  virtual const char* GetDriverName() const = 0;
};

// The 3D half of the renderer. The scene renderer reaches its GL state
// through the engine's render module; the game only presents frames.
struct iGraphics3D : public virtual iBase {
  SCF_INTERFACE(iGraphics3D, 3, 0, 0)
  // Opens the window (or the off-screen surface). False with a message
  // reported when it cannot be opened.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool BeginDraw(int flags) = 0;
  virtual void FinishDraw() = 0;
  virtual void Print(const csRect* area) = 0;
  virtual iGraphics2D* GetDriver2D() = 0;
};

// BeginDraw flags.
enum {
  CSDRAW_2DGRAPHICS = 1,
  CSDRAW_3DGRAPHICS = 2,
  CSDRAW_CLEARZBUFFER = 4,
  CSDRAW_CLEARSCREEN = 8,
};
