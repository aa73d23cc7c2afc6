// One font's glyphs packed into a single-channel texture, added as text
// first uses them. Needs a current GL context between creation and Destroy.
#pragma once

#include <epoxy/gl.h>

#include <unordered_map>

#include "engine/render/glyph_source.h"

class csGlyphAtlas {
 public:
  struct Slot {
    float u0, v0, u1, v1;
  };

  csGlyphAtlas() = default;
  csGlyphAtlas(const csGlyphAtlas&) = delete;
  csGlyphAtlas& operator=(const csGlyphAtlas&) = delete;
  csGlyphAtlas(csGlyphAtlas&& other) noexcept;
  csGlyphAtlas& operator=(csGlyphAtlas&&) = delete;
  ~csGlyphAtlas() = default;  // the texture goes in Destroy, while the context lives

  // Where `glyph` (of `codepoint`) lies in the texture, uploading it on first
  // use. Null when the texture is full: the caller draws what used the old
  // contents, calls Grow, and asks again.
  const Slot* Find(char32_t codepoint, const csGlyph& glyph);
  // Empties the atlas into a texture twice as large (up to the GL limit).
  void Grow();
  GLuint GetTexture() const { return texture; }
  void Destroy();

 private:
  void CreateTexture(int side);

  GLuint texture = 0;
  int side = 0;
  // Shelf packing: glyphs fill a row left to right; a new row starts below
  // the tallest glyph of the current one.
  int shelfX = 0, shelfY = 0, shelfHeight = 0;
  std::unordered_map<char32_t, Slot> slots;
};
