// The canvas: the window (or off-screen surface, or nothing for the null
// driver) and the 2D drawing on it. Owned by the 3D renderer, which opens
// and closes it; registered as "iGraphics2D" for everyone else.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/api/graphics.h"
#include "engine/api/objreg.h"
#include "engine/api/options.h"
#include "engine/render/gl_context.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/gpu_cache.h"
#include "engine/render/program_binary.h"
#include "engine/render/quad_batch.h"
#include "engine/render/sdl_gl_window.h"

class csGLCanvas : public scfImplementation<csGLCanvas, iGraphics2D, iGLContext> {
 public:
  csGLCanvas(iObjectRegistry* reg, const csFrameworkOptions& options);
  ~csGLCanvas() override;

  // Opens the surface the driver draws on. False with `error` set when the
  // window or context cannot be made; the canvas is then closed.
  bool Open(std::string& error);
  void Close();
  bool IsOpen() const;
  // Clears the colour (to black) and/or depth buffers of the whole surface.
  void ClearBuffers(bool color, bool depth);
  // True once after ClearBuffers cleared the window's depth (and stencil):
  // the 3D scene drawn next need not clear them again. 2D drawing never
  // writes depth, so only a scene uses the fresh buffer up.
  bool TakeClearedDepth() {
    bool fresh = depthCleared;
    depthCleared = false;
    return fresh;
  }

  // iGraphics2D
  bool BeginDraw() override;
  void FinishDraw() override;
  void Print(const csRect* area) override;
  int FindRGB(int r, int g, int b, int a = 255) override;
  void Clear(int color) override;
  void DrawBox(int x, int y, int w, int h, int color) override;
  void Write(iFont* font, int x, int y, int fg, int bg, const char* text,
             unsigned flags = 0) override;
  csPtr<iTextureHandle> CreateImage(iImage* image) override;
  csPtr<iTextureHandle> CreateImage(const uint8_t* rgba, int width, int height) override;
  void DrawImage(iTextureHandle* image, int x, int y, int w, int h) override;
  int GetWidth() override;
  int GetHeight() override;
  iFontServer* GetFontServer() override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void SetPresentListener(iPresentListener* listener) override;
  const char* GetDriverName() const override;
  void SetIcon(const uint8_t* rgba, int width, int height) override;

  // iGLContext
  bool HasContext() const override;
  void GetDrawableSize(int& width, int& height) override;
  void Flush2D() override;
  SDL_Window* GetWindow() const override;
  bool ToggleFullscreen() override { return window.ToggleFullscreen(); }
  bool IsShown() const override { return window.IsShown(); }
  int GetRefreshRate() const override { return window.GetRefreshRate(); }

  // The textures of every image drawn, 2D and 3D: the scene renderer draws
  // from here too. Empty while no context is open.
  csTextureCache& Textures() { return textures; }
  // A picture let go of the image that had the address `gone`: its texture
  // goes now if nothing else kept the image alive.
  void ImageReleased(const iImage* gone);

 private:
  struct FontAtlas {
    csWeakRef<iFont> font;  // cleared when the font dies: its atlas is stale
    csGlyphAtlas atlas;
  };

  bool Drawing() const;
  csGlyphAtlas& AtlasFor(iFont* font);
  void DropDeadFontAtlases();
  GLuint TextureFor(iImage* image);
  void ReleaseGL();

  csWeakRef<iObjectRegistry> registry;
  csFrameworkOptions options;
  csSdlGLWindow window;
  csQuadBatch batch;
  bool nullOpen = false;
  bool depthCleared = false;
  csRef<iFontServer> fontServer;
  iPresentListener* presentListener = nullptr;
  std::unordered_map<iFont*, FontAtlas> fontAtlases;
  csTextureCache textures;
  std::unique_ptr<csProgramBinaryCache> programCache;
  std::vector<uint8_t> rowScratch;
};
