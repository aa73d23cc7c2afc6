// Decoding UTF-8 text one code point at a time.
#pragma once

inline constexpr char32_t kReplacementChar = 0xFFFD;

// The code point that starts at `p`, advancing `p` past it. A malformed or
// truncated sequence gives U+FFFD and skips one byte, so decoding always ends.
inline char32_t csDecodeUtf8(const char*& p) {
  auto byte = [](const char* at) { return static_cast<unsigned char>(*at); };
  unsigned char lead = byte(p);
  int extra;
  char32_t cp;
  if (lead < 0x80) {
    ++p;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++p;
    return kReplacementChar;
  }
  for (int i = 1; i <= extra; ++i) {
    // A zero terminator is not a continuation byte, so this never reads past it.
    if ((byte(p + i) & 0xC0) != 0x80) {
      ++p;
      return kReplacementChar;
    }
    cp = (cp << 6) | (byte(p + i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  bool valid = cp >= kSmallest[extra] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
  if (!valid) {
    ++p;
    return kReplacementChar;
  }
  p += extra + 1;
  return cp;
}
