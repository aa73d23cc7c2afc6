/*
 * Turns a font name and a size into a FreeType face that renders glyphs when they are first asked
 * for. A request is checked and scaled to pixels, then looked up among the fonts already loaded;
 * only a new one opens a file. The server and its fonts share one FreeType library, which closes
 * after the last of them lets go. Each font keeps its rendered glyphs, so a code point is
 * rasterised once per font.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "engine/render/glyph_source.h"
#include "engine/render/render_plugins.h"

namespace {

constexpr const char* kMsgId = "crystalspace.font.server.default";
// Sizes are given in the game's units; these turn them into pixel heights.
constexpr float kLargeScale = 2.0f;
constexpr float kSmallScale = 1.4f;
constexpr int kMaxPixelSize = 512;

struct FontFace {
  const char* name;
  const char* file;
  float scale;
};
constexpr FontFace kFaces[] = {
    {"*large", "DejaVuSans-Bold.ttf", kLargeScale},
    {"*small", "DejaVuSans.ttf", kSmallScale},
};

using FreeTypeLibrary = std::shared_ptr<FT_LibraryRec_>;

FreeTypeLibrary OpenFreeType() {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return nullptr;
  return FreeTypeLibrary(lib, [](FT_Library l) { FT_Done_FreeType(l); });
}

// Rounds 26.6 fixed point, 64 to a pixel, up to whole pixels: 64 gives 1 and 65 gives 2.
int CeilPixels(FT_Pos value26_6) { return static_cast<int>((value26_6 + 63) >> 6); }

class Font : public scfImplementation<Font, iFont, iGlyphSource> {
 public:
  // Takes over `face`; `library` is kept alive for as long as the face.
  Font(FreeTypeLibrary library, FT_Face face, float size)
      : library(std::move(library)), face(face), size(size) {
    const FT_Size_Metrics& m = face->size->metrics;
    ascent = CeilPixels(m.ascender);
    // FreeType's descender is negative below the baseline, so its sign is flipped before rounding:
    // -130 adds 3 pixels.
    lineHeight = ascent + CeilPixels(-m.descender);
  }
  ~Font() override { FT_Done_Face(face); }

  void GetDimensions(const char* text, int& width, int& height) override {
    width = csLayoutText(*this, text, [](char32_t, const csGlyph&, int) {});
    height = lineHeight;
  }
  float GetSize() const override { return size; }

  const csGlyph& GetGlyph(char32_t codepoint) override {
    // The entry is made before rendering, so a code point that fails is kept too and not tried
    // again. References to the map's elements survive later insertions, so a returned glyph stays
    // valid as long as the font.
    auto [it, added] = glyphs.try_emplace(codepoint);
    if (added) Render(codepoint, it->second);
    return it->second;
  }
  int GetAscent() const override { return ascent; }
  int GetLineHeight() const override { return lineHeight; }

 private:
  // A code point the face cannot render keeps an empty glyph, drawn as nothing.
  void Render(char32_t codepoint, csGlyph& out) {
    if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The advance stays in 26.6 units, while left and top are whole pixels.
    out.advance = slot->advance.x;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    // FreeType's rows lie pitch bytes apart, which may be more than the width, so they are packed
    // one at a time.
    for (int row = 0; row < out.height; ++row)
      std::memcpy(out.coverage.data() + static_cast<size_t>(row) * out.width,
                  bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, out.width);
  }

  FreeTypeLibrary library;  // declared first: released after the face
  FT_Face face;
  float size;
  int ascent = 0;
  int lineHeight = 0;
  std::unordered_map<char32_t, csGlyph> glyphs;
};

class FontServer : public scfImplementation<FontServer, iFontServer, iComponent> {
 public:
  explicit FontServer(std::string dir) : fontDir(std::move(dir)) {}

  bool Initialize(iObjectRegistry* reg) override {
    registry = reg;
    return true;
  }

  csPtr<iFont> LoadFont(const char* name, float size) override {
    if (!name) return csPtr<iFont>(nullptr);
    const FontFace* face = FindFace(name);
    // Written this way round, the size test turns away NaN as well as zero and negative sizes.
    if (!face || !(size > 0)) return csPtr<iFont>(nullptr);
    // A "*small" font of size 10 becomes 14 pixels high; a "*large" one of 257 would be 514 and is
    // refused.
    int pixels = static_cast<int>(std::lround(face->scale * size));
    if (pixels < 1 || pixels > kMaxPixelSize) return csPtr<iFont>(nullptr);

    // The same font object for the same request, so the canvas builds its
    // glyph texture once.
    auto key = std::make_pair(std::string(name), size);
    if (auto it = loaded.find(key); it != loaded.end()) return csPtr<iFont>(Share(it->second));

    csRef<iFont> font = Open(*face, pixels, size);
    if (!font) return csPtr<iFont>(nullptr);
    loaded.emplace(key, font);
    return csPtr<iFont>(Share(font));
  }

 private:
  static const FontFace* FindFace(const char* name) {
    for (const FontFace& face : kFaces)
      if (std::strcmp(face.name, name) == 0) return &face;
    return nullptr;
  }

  // csPtr hands over a reference without adding one, so the caller's is counted here; otherwise
  // its release would use up the one the map holds.
  static iFont* Share(iFont* font) {
    font->IncRef();
    return font;
  }

  csRef<iFont> Open(const FontFace& known, int pixels, float size) {
    if (!library) library = OpenFreeType();
    if (!library) {
      csReport(registry, CS_REPORTER_SEVERITY_ERROR, kMsgId, "cannot start FreeType");
      return nullptr;
    }
    // Joined with no separator, so fontDir has to end in its own slash.
    std::string path = fontDir + known.file;
    FT_Face face = nullptr;
    if (FT_New_Face(library.get(), path.c_str(), 0, &face) != 0) {
      csReport(registry, CS_REPORTER_SEVERITY_WARNING, kMsgId, "cannot read font file '%s'",
               path.c_str());
      return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face, 0, pixels) != 0) {
      csReport(registry, CS_REPORTER_SEVERITY_WARNING, kMsgId,
               "font file '%s' has no size of %d pixels", path.c_str(), pixels);
      // No Font owns the face yet, so it has to be freed here.
      FT_Done_Face(face);
      return nullptr;
    }
    csRef<iFont> font;
    font.AttachNew(csPtr<iFont>(new Font(library, face, size)));
    return font;
  }

  std::string fontDir;
  csWeakRef<iObjectRegistry> registry;
  FreeTypeLibrary library;
  std::map<std::pair<std::string, float>, csRef<iFont>> loaded;
};

}  // namespace

csPtr<iFontServer> csCreateFontServer(const std::string& fontDir) {
  return csPtr<iFontServer>(new FontServer(fontDir));
}
