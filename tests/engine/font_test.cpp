// The FreeType font server: which fonts exist, how text measures, and that
// the glyphs the canvas draws stay inside the measured box.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/glyph_source.h"
#include "engine/render/render_plugins.h"

namespace {

constexpr float kMenuSize = 10.0f;
constexpr const char* kLoading = "Loading...";

struct Size {
  int w = 0, h = 0;
};

// GetDimensions hands its results back through two int references; this turns them into one value,
// so tests can compare boxes in a single expression.
Size Measure(iFont* font, const char* text) {
  Size s;
  font->GetDimensions(text, s.w, s.h);
  return s;
}

class FontServerTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each test starts with a server of its own
  // and no fonts loaded by another test.
  csRef<iFontServer> server{csCreateFontServer()};
  // The reference may come back invalid, as the name tests below expect for unknown names and bad
  // sizes. Tests that measure at once rely on the built-in names, "*large" and "*small".
  csRef<iFont> Load(const char* name, float size = kMenuSize) {
    return csRef<iFont>(server->LoadFont(name, size));
  }
};

struct FontNameCase {
  const char* label;
  const char* name;
  float size;
  bool exists;
};

class FontNameTest : public FontServerTest, public ::testing::WithParamInterface<FontNameCase> {};

TEST_P(FontNameTest, LoadsOnlyTheBuiltInFaces) {
  const FontNameCase& c = GetParam();
  csRef<iFont> font = Load(c.name, c.size);
  EXPECT_EQ(font.IsValid(), c.exists) << (c.name ? c.name : "(null)") << " at " << c.size;
  if (font) {
    EXPECT_FLOAT_EQ(font->GetSize(), c.size);
  }
}

// Names match exactly, so neither another case nor a missing star finds a face. Sizes have bounds
// at both ends: 0.5 is accepted, while 0, -3 and 100000 are refused.
INSTANTIATE_TEST_SUITE_P(Names, FontNameTest,
                         ::testing::Values(FontNameCase{"large", "*large", kMenuSize, true},
                                           FontNameCase{"small", "*small", kMenuSize, true},
                                           FontNameCase{"large_tiny_size", "*large", 0.5f, true},
                                           FontNameCase{"upper_case", "*LARGE", kMenuSize, false},
                                           FontNameCase{"without_star", "large", kMenuSize, false},
                                           FontNameCase{"file_name", "DejaVuSans.ttf", kMenuSize,
                                                        false},
                                           FontNameCase{"empty", "", kMenuSize, false},
                                           FontNameCase{"null", nullptr, kMenuSize, false},
                                           FontNameCase{"zero_size", "*large", 0.0f, false},
                                           FontNameCase{"negative_size", "*large", -3.0f, false},
                                           FontNameCase{"huge_size", "*large", 100000.0f, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Creating the server on a directory that does not exist still yields a usable object; the failure
// shows only when a font is asked for, as an invalid reference.
TEST(FontServerFiles, MissingFontFileGivesNoFont) {
  csRef<iFontServer> server(csCreateFontServer("/nonexistent-font-dir/"));
  csRef<iFont> font(server->LoadFont("*large", kMenuSize));
  EXPECT_FALSE(font.IsValid());
}

TEST_F(FontServerTest, SameRequestSharesOneFont) {
  csRef<iFont> a = Load("*large");
  csRef<iFont> b = Load("*large");
  csRef<iFont> other = Load("*large", kMenuSize * 2);
  // The casts reduce the references to plain pointers, so this compares identity, not metrics. All
  // three references are still held here, so a freed font's address cannot have been reused for
  // another one.
  EXPECT_EQ(static_cast<iFont*>(a), static_cast<iFont*>(b));
  EXPECT_NE(static_cast<iFont*>(a), static_cast<iFont*>(other));
}

TEST_F(FontServerTest, LoadingMessageHasAMenuSizedBox) {
  // *large at 10 is DejaVu Sans Bold with a 20-pixel em: a line a little
  // taller than the em, and ten characters of roughly half an em or more.
  Size s = Measure(Load("*large"), kLoading);
  EXPECT_GE(s.h, 20);
  EXPECT_LE(s.h, 26);
  // For ten characters and a 20-pixel em, 80 to 150 pixels means an average advance of 8 to 15
  // pixels, or 0.4 to 0.75 em.
  EXPECT_GE(s.w, 80);
  EXPECT_LE(s.w, 150);
}

TEST_F(FontServerTest, SizeScalesTheBox) {
  Size small = Measure(Load("*large", kMenuSize), kLoading);
  Size big = Measure(Load("*large", kMenuSize * 2), kLoading);
  // Hinting rounds each advance and the line metrics to whole pixels.
  EXPECT_NEAR(big.w, 2 * small.w, 10);
  // Doubling the small box doubles its rounding error too: a line height rounded by one pixel at
  // the small size may be two pixels off here.
  EXPECT_NEAR(big.h, 2 * small.h, 2);
}

TEST_F(FontServerTest, SmallFaceIsSmallerThanLarge) {
  Size small = Measure(Load("*small"), kLoading);
  Size large = Measure(Load("*large"), kLoading);
  EXPECT_LT(small.w, large.w);
  EXPECT_LT(small.h, large.h);
}

TEST_F(FontServerTest, EveryCharacterWidensTheText) {
  csRef<iFont> font = Load("*large");
  std::string text = "Press RETURN to start, ESC quits 0123456789";
  int previous = 0;
  // The text is plain ASCII, so cutting it after n bytes never splits a character. Starting from a
  // previous width of 0 makes the first letter count as well, and the strict comparison means that
  // spaces must advance the pen too.
  for (size_t n = 1; n <= text.size(); ++n) {
    Size s = Measure(font, text.substr(0, n).c_str());
    EXPECT_GT(s.w, previous) << "after \"" << text.substr(0, n) << "\"";
    previous = s.w;
  }
}

TEST_F(FontServerTest, EmptyTextHasNoWidthButALine) {
  csRef<iFont> font = Load("*large");
  Size empty = Measure(font, "");
  EXPECT_EQ(empty.w, 0);
  // The height belongs to the font's line, not to the ink, so a text without glyphs is as tall as
  // a single letter.
  EXPECT_EQ(empty.h, Measure(font, "x").h);
}

TEST_F(FontServerTest, Utf8CharacterMeasuresAsOneGlyph) {
  csRef<iFont> font = Load("*large");
  // e-acute has the advance of a plain e; read as two Latin-1 bytes it
  // would be two glyphs and far wider.
  EXPECT_EQ(Measure(font, "\xC3\xA9").w, Measure(font, "e").w);
}

TEST_F(FontServerTest, MalformedUtf8StillMeasures) {
  csRef<iFont> font = Load("*large");
  // A stray continuation byte and a truncated sequence each become one
  // replacement glyph; measuring must finish and count them.
  EXPECT_GT(Measure(font, "a\x80z").w, Measure(font, "az").w);
  // E2 82 opens a three-byte sequence, and the string's terminator stands where the third byte
  // should be. The decoder has to stop there and not read past it.
  EXPECT_GT(Measure(font, "az\xE2\x82").w, Measure(font, "az").w);
}

TEST_F(FontServerTest, GlyphInkStaysInsideTheMeasuredBox) {
  for (const char* name : {"*large", "*small"}) {
    csRef<iFont> font = Load(name);
    // The same font object is asked for its glyph interface, which gives the ascent and the
    // bitmaps that GetDimensions does not expose.
    csRef<iGlyphSource> glyphs(scfQueryInterface<iGlyphSource>(font));
    ASSERT_TRUE(glyphs.IsValid());
    const char* text = "Loading... Welcome! gjpqy|()[]{} 0123456789";
    Size box = Measure(font, text);
    int ascent = glyphs->GetAscent();
    // The callback gets each glyph with the pen position it is drawn from. The box's top is row 0
    // and the baseline lies `ascent` rows below it, while g.top counts upward from the baseline.
    // With an ascent of 19, a glyph with top 15 and height 15 fills rows 4 to 18.
    int width = csLayoutText(*glyphs, text, [&](char32_t c, const csGlyph& g, int penX) {
      // A glyph without ink, such as a space, has no pixels that could leave the box.
      if (g.width == 0) return;
      // A glyph may reach left of its pen position, but not so far that it leaves the box, which
      // matters most for the first one.
      EXPECT_GE(penX + g.left, 0) << name << " '" << static_cast<char>(c) << "'";
      EXPECT_LE(penX + g.left + g.width, box.w) << name << " '" << static_cast<char>(c) << "'";
      EXPECT_GE(ascent - g.top, 0) << name << " '" << static_cast<char>(c) << "'";
      EXPECT_LE(ascent - g.top + g.height, box.h) << name << " '" << static_cast<char>(c) << "'";
      // Coverage holds one entry per pixel, with no padding between rows.
      EXPECT_EQ(g.coverage.size(), static_cast<size_t>(g.width) * g.height);
    });
    // The layout walk and GetDimensions must reach the same width, or text would be drawn wider or
    // narrower than callers reserve for it.
    EXPECT_EQ(width, box.w) << name;
  }
}

}  // namespace
