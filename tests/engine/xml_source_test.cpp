// The map's line index and message prefix, which every reader of map,
// particle and behaviour text shares.
#include "engine/api/xml_source.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

namespace {

// Builds sources from short literal texts and checks the line given for an offset or a parsed
// node, and how file and line are put in front of a message. Lines count from 1; 0 stands for no
// known line, which is what a negative offset gives and what leaves the number out of a message.
struct LineCase {
  const char* name;
  const char* text;
  ptrdiff_t offset;
  int line;
};

class XmlSourceLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(XmlSourceLineTest, GivesTheLineOfAnOffset) {
  const LineCase& c = GetParam();
  csXmlSource source("/this/level/map", c.text);
  EXPECT_EQ(source.LineAt(c.offset), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, XmlSourceLineTest,
    ::testing::Values(LineCase{"start_of_text", "<a/>\n<b/>", 0, 1},
                      LineCase{"the_newline_itself", "<a/>\n<b/>", 4, 1},
                      LineCase{"just_after_a_newline", "<a/>\n<b/>", 5, 2},
                      LineCase{"empty_lines_count", "\n\n\n<c/>", 3, 4},
                      LineCase{"windows_line_ends", "<a/>\r\n<b/>\r\n<c/>", 12, 3},
                      LineCase{"end_of_text", "<a/>\n", 5, 2}, LineCase{"empty_text", "", 0, 1},
                      LineCase{"negative_offset", "<a/>", -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlSourceTest, NamesTheFileAndLineOfANodeOfTheParsedText) {
  const std::string text = "<world>\n  <sector name=\"S\">\n    <light/>\n  </sector>\n</world>";
  csXmlSource source("/this/level/map", text);
  pugi::xml_document doc;
  // A node's position has meaning only in the text it was parsed from, so the document is loaded
  // from the source's own text.
  ASSERT_TRUE(doc.load_buffer(source.GetText().data(), source.GetText().size()));
  pugi::xml_node light = doc.document_element().child("sector").child("light");
  EXPECT_EQ(source.LineOf(light), 3);
  EXPECT_EQ(source.Where(light), "/this/level/map:3");
  EXPECT_EQ(source.GetFile(), "/this/level/map");
}

TEST(XmlSourceTest, AMessageCarriesTheLineOnlyWhenOneIsKnown) {
  csXmlSource source("/this/fx/smoke", "<particles/>");
  EXPECT_EQ(source.Message(7, "what is wrong"), "/this/fx/smoke:7: what is wrong");
  EXPECT_EQ(source.Message(0, "cannot read the file"), "/this/fx/smoke: cannot read the file");
}

}  // namespace
