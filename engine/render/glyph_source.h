// What the canvas needs from a font to draw it: rendered glyphs and line
// metrics. Engine-internal; the game sees only iFont.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/api/ref.h"
#include "engine/render/utf8.h"

struct csGlyph {
  int left = 0;   // pixels from the pen position to the bitmap's left column
  int top = 0;    // pixels from the baseline up to the bitmap's top row
  int width = 0;  // bitmap size in pixels
  int height = 0;
  long advance = 0;               // pen advance, 26.6 fixed point
  std::vector<uint8_t> coverage;  // width * height bytes, top row first
};

struct iGlyphSource : public virtual iBase {
  SCF_INTERFACE(iGlyphSource, 1, 0, 0)
  // The glyph of `codepoint`, rendered on first use. The reference stays
  // valid for the life of the font.
  virtual const csGlyph& GetGlyph(char32_t codepoint) = 0;
  // Pixels from the top of a line down to its baseline.
  virtual int GetAscent() const = 0;
  // Ascender minus descender, in pixels.
  virtual int GetLineHeight() const = 0;
};

// Walks UTF-8 `text`, calling fn(codepoint, glyph, penX) with each glyph and
// the pixel x of its origin relative to the start of the text. Returns the text's width.
// Measuring and drawing both go through here, so they always agree.
template <class Fn>
int csLayoutText(iGlyphSource& font, const char* text, Fn&& fn) {
  long pen = 0;  // 26.6 fixed point, rounded only where a glyph is placed
  for (const char* p = text; p && *p;) {
    char32_t codepoint = csDecodeUtf8(p);
    const csGlyph& glyph = font.GetGlyph(codepoint);
    fn(codepoint, glyph, static_cast<int>((pen + 32) >> 6));
    pen += glyph.advance;
  }
  return static_cast<int>((pen + 32) >> 6);
}
