#include "engine/render/gl_canvas.h"

#include <algorithm>
#include <cstring>

#include "engine/render/canvas_image.h"
#include "engine/render/gl_program.h"
#include "engine/render/glyph_source.h"
#include "engine/render/heap_policy.h"

namespace {

constexpr int kNoColor = -1;
constexpr int kOpaque = 255;

// 0xAARRGGBB as the canvas's colour values carry it, as GL's 0..1 floats.
struct UnpackedColor {
  float r, g, b, a;
};
UnpackedColor Unpack(int color) {
  auto c = static_cast<uint32_t>(color);
  auto channel = [c](int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; };
  return {channel(16), channel(8), channel(0), 1.0f - channel(24)};
}

}  // namespace

csGLCanvas::csGLCanvas(iObjectRegistry* reg, const csFrameworkOptions& options)
    : registry(reg), options(options) {}

csGLCanvas::~csGLCanvas() { Close(); }

bool csGLCanvas::Open(std::string& error) {
  if (IsOpen()) return true;
  if (options.video == csVideoDriver::Null) {
    nullOpen = true;
    return true;
  }
  if (!window.Open(options, error)) return false;
  csKeepFreedHeapMemory();
  programCache = csGLProgram::CacheForDriver(csProgramBinaryCache::DefaultDir());
  csGLProgram::UseBinaryCache(programCache.get());
  if (!batch.Create(error)) {
    csGLProgram::UseBinaryCache(nullptr);
    programCache.reset();
    window.Close();
    return false;
  }
  int w = 0, h = 0;
  window.GetDrawableSize(w, h);
  batch.SetViewport(w, h);
  return true;
}

void csGLCanvas::Close() {
  nullOpen = false;
  if (!window.IsOpen()) return;
  ReleaseGL();
  csGLProgram::UseBinaryCache(nullptr);
  programCache.reset();
  window.Close();
}

void csGLCanvas::ReleaseGL() {
  for (auto& [font, entry] : fontAtlases) entry.atlas.Destroy();
  fontAtlases.clear();
  textures.Release();
  batch.Destroy();
}

bool csGLCanvas::IsOpen() const { return nullOpen || window.IsOpen(); }

bool csGLCanvas::Drawing() const { return window.IsOpen(); }

void csGLCanvas::ClearBuffers(bool color, bool depth) {
  if (!Drawing() || !(color || depth)) return;
  batch.Flush();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  GLbitfield mask = 0;
  if (color) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    // Nothing draws with stencil; clearing it with the depth lets the
    // driver fill the packed depth-stencil buffer instead of masking
    // every pixel (software rasterisers pay for that in full).
    glStencilMask(0xFF);
    glClearStencil(0);
    mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  }
  glClear(mask);
  depthCleared = depth;
}

bool csGLCanvas::BeginDraw() {
  if (options.video == csVideoDriver::Null) return true;
  if (!Drawing()) return false;
  DropDeadFontAtlases();
  textures.Prune();
  // Follows the window through resizes and full-screen switches.
  int w = 0, h = 0;
  window.GetDrawableSize(w, h);
  batch.SetViewport(w, h);
  return true;
}

void csGLCanvas::FinishDraw() {
  if (Drawing()) batch.Flush();
}

void csGLCanvas::Print(const csRect*) {
  // Listeners read the finished image back, so it must be complete first.
  if (Drawing()) batch.Flush();
  if (presentListener) presentListener->OnPresent();
  if (Drawing()) window.Swap();
}

int csGLCanvas::FindRGB(int r, int g, int b, int a) {
  auto byte = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  // The top byte holds the transparency, so opaque white is not -1 ("no
  // colour"); -1 would be fully transparent and draws nothing anyway.
  return static_cast<int>((255 - byte(a)) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b));
}

void csGLCanvas::Clear(int color) {
  if (!Drawing()) return;
  batch.Flush();
  UnpackedColor c = Unpack(color);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(c.r, c.g, c.b, c.a);
  glClear(GL_COLOR_BUFFER_BIT);
}

void csGLCanvas::DrawBox(int x, int y, int w, int h, int color) {
  if (!Drawing() || w <= 0 || h <= 0) return;
  batch.AddSolid(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                 static_cast<float>(h), color);
}

void csGLCanvas::Write(iFont* font, int x, int y, int fg, int bg, const char* text, unsigned) {
  if (!Drawing() || !font || !text) return;
  csRef<iGlyphSource> glyphs(scfQueryInterface<iGlyphSource>(font));
  if (!glyphs) return;
  if (bg != kNoColor) {
    int w = 0, h = 0;
    font->GetDimensions(text, w, h);
    DrawBox(x, y, w, h, bg);
  }

  csGlyphAtlas& atlas = AtlasFor(font);
  int baseline = y + glyphs->GetAscent();
  csLayoutText(*glyphs, text, [&](char32_t codepoint, const csGlyph& glyph, int penX) {
    if (glyph.width == 0 || glyph.height == 0) return;
    const csGlyphAtlas::Slot* slot = atlas.Find(codepoint, glyph);
    if (!slot) {
      batch.Flush();  // queued glyphs still point into the old texture
      atlas.Grow();
      slot = atlas.Find(codepoint, glyph);
      if (!slot) return;  // larger than any texture GL offers
    }
    batch.AddTextured(atlas.GetTexture(), csQuadBatch::Fill::Coverage,
                      static_cast<float>(x + penX + glyph.left),
                      static_cast<float>(baseline - glyph.top), static_cast<float>(glyph.width),
                      static_cast<float>(glyph.height), slot->u0, slot->v0, slot->u1, slot->v1, fg);
  });
}

csGlyphAtlas& csGLCanvas::AtlasFor(iFont* font) {
  auto [it, added] = fontAtlases.try_emplace(font);
  FontAtlas& entry = it->second;
  if (!added && entry.font != font) {
    // A font died and a new one took its address.
    batch.Flush();
    entry.atlas.Destroy();
  }
  entry.font = font;
  return entry.atlas;
}

void csGLCanvas::DropDeadFontAtlases() {
  for (auto it = fontAtlases.begin(); it != fontAtlases.end();) {
    if (it->second.font) {
      ++it;
      continue;
    }
    batch.Flush();
    it->second.atlas.Destroy();
    it = fontAtlases.erase(it);
  }
}

csPtr<iTextureHandle> csGLCanvas::CreateImage(iImage* image) {
  if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0 || !image->GetRGBA())
    return csPtr<iTextureHandle>(nullptr);
  // Uploaded now rather than in the middle of the frame that first shows it.
  if (Drawing()) TextureFor(image);
  return csPtr<iTextureHandle>(new csCanvasImage(this, image));
}

csPtr<iTextureHandle> csGLCanvas::CreateImage(const uint8_t* rgba, int width, int height) {
  csRef<iImage> image(csCreateImage(rgba, width, height));
  return CreateImage(image);
}

void csGLCanvas::DrawImage(iTextureHandle* image, int x, int y, int w, int h) {
  if (!Drawing() || !image || !image->GetImage() || w <= 0 || h <= 0) return;
  GLuint texture = TextureFor(image->GetImage());
  batch.AddTextured(texture, csQuadBatch::Fill::Texture, static_cast<float>(x),
                    static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), 0, 0, 1, 1,
                    FindRGB(kOpaque, kOpaque, kOpaque));
}

GLuint csGLCanvas::TextureFor(iImage* image) {
  // An upload may reuse the texture of a dead image at the same address,
  // which queued quads may still show.
  if (!textures.Holds(image)) batch.Flush();
  return textures.Get(image);
}

void csGLCanvas::ImageReleased(const iImage* gone) {
  // An image still alive (a 3D material's, say) keeps its texture.
  if (!Drawing() || textures.Holds(gone)) return;
  batch.Flush();  // queued quads may still show it
  textures.Forget(gone);
}

int csGLCanvas::GetWidth() {
  int w, h;
  GetDrawableSize(w, h);
  return w;
}

int csGLCanvas::GetHeight() {
  int w, h;
  GetDrawableSize(w, h);
  return h;
}

void csGLCanvas::GetDrawableSize(int& width, int& height) {
  if (window.IsOpen()) {
    window.GetDrawableSize(width, height);
    return;
  }
  width = options.width;
  height = options.height;
}

iFontServer* csGLCanvas::GetFontServer() {
  if (!fontServer && registry) fontServer = csQueryRegistry<iFontServer>(registry);
  return fontServer;
}

bool csGLCanvas::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!Drawing()) return false;
  batch.Flush();
  GetDrawableSize(width, height);
  size_t rowBytes = static_cast<size_t>(width) * 4;
  rgba.resize(rowBytes * height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

  // GL's rows run bottom to top.
  rowScratch.resize(rowBytes);
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = rgba.data() + top * rowBytes;
    uint8_t* b = rgba.data() + bottom * rowBytes;
    std::memcpy(rowScratch.data(), a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, rowScratch.data(), rowBytes);
  }
  // What is presented is opaque, whatever alpha the surface kept.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = kOpaque;
  return true;
}

void csGLCanvas::SetPresentListener(iPresentListener* listener) { presentListener = listener; }

const char* csGLCanvas::GetDriverName() const { return csVideoDriverName(options.video); }

bool csGLCanvas::HasContext() const { return window.IsOpen(); }

void csGLCanvas::Flush2D() {
  if (Drawing()) batch.Flush();
}

SDL_Window* csGLCanvas::GetWindow() const { return window.GetWindow(); }

void csGLCanvas::SetIcon(const uint8_t* rgba, int width, int height) {
  window.SetIcon(rgba, width, height);
}
