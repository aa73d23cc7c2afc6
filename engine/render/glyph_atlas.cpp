/*
 * Packs glyph bitmaps into one square texture and remembers the texture coordinates of each by
 * codepoint. Find creates the texture on first use and adds glyphs until no room is left; Grow
 * then starts over with an empty one, so glyphs are uploaded again as they are asked for.
 */
#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Room for a few hundred glyphs at menu sizes before the first growth.
constexpr int kInitialSide = 512;
// Empty pixels around each glyph so that neighbours never bleed in.
constexpr int kPadding = 1;

}  // namespace

// Taking the texture name leaves 0 behind, so two atlases never own the same texture.
csGlyphAtlas::csGlyphAtlas(csGlyphAtlas&& other) noexcept
    : texture(std::exchange(other.texture, 0)),
      side(other.side),
      shelfX(other.shelfX),
      shelfY(other.shelfY),
      shelfHeight(other.shelfHeight),
      slots(std::move(other.slots)) {}

void csGlyphAtlas::CreateTexture(int newSide) {
  if (texture) glDeleteTextures(1, &texture);
  side = newSide;
  shelfX = shelfY = shelfHeight = 0;
  // Slots handed out earlier die here, along with the texture they pointed into.
  slots.clear();
  // Zeroed, so the padding around glyphs reads as no coverage.
  std::vector<uint8_t> clear(static_cast<size_t>(side) * side, 0);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, clear.data());
  // Glyphs are drawn pixel for pixel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

const csGlyphAtlas::Slot* csGlyphAtlas::Find(char32_t codepoint, const csGlyph& glyph) {
  if (auto it = slots.find(codepoint); it != slots.end()) return &it->second;
  if (!texture) CreateTexture(kInitialSide);

  // Padding goes on the right and below only: a 10x12 glyph takes 11x13 pixels, and the next one
  // starts 11 further on.
  int w = glyph.width + kPadding, h = glyph.height + kPadding;
  if (shelfX + w > side) {
    shelfX = 0;
    shelfY += shelfHeight;
    shelfHeight = 0;
  }
  // Still too wide on an empty shelf, or too tall for what is left below.
  if (shelfX + w > side || shelfY + h > side) return nullptr;

  int x = shelfX, y = shelfY;
  if (glyph.width > 0 && glyph.height > 0) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, glyph.width, glyph.height, GL_RED, GL_UNSIGNED_BYTE,
                    glyph.coverage.data());
  }
  shelfX += w;
  shelfHeight = std::max(shelfHeight, h);
  float s = static_cast<float>(side);
  // Coordinates leave the padding out: 10 pixels from x = 0 on a side of 512 give u1 = 10/512.
  Slot slot{x / s, y / s, (x + glyph.width) / s, (y + glyph.height) / s};
  return &slots.emplace(codepoint, slot).first->second;
}

void csGlyphAtlas::Grow() {
  GLint maxSide = kInitialSide;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  // At the GL limit the side stays as it is, but the atlas is still emptied.
  CreateTexture(std::min(std::max(side * 2, kInitialSide), static_cast<int>(maxSide)));
}

void csGlyphAtlas::Destroy() {
  if (texture) glDeleteTextures(1, &texture);
  texture = 0;
  side = 0;
  slots.clear();
}
