// What the standard reporter prints: text from data files may carry control
// characters, which must reach the terminal as visible escapes.
#include "engine/api/reporter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SafeCase {
  const char* name;
  std::string text;
  std::string printed;
};

class TerminalSafeTest : public ::testing::TestWithParam<SafeCase> {};

TEST_P(TerminalSafeTest, EscapesControlsKeepsText) {
  EXPECT_EQ(csTerminalSafe(GetParam().text.c_str()), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalSafeTest,
    ::testing::Values(SafeCase{"Plain", "level/world:3: bad <mesh>", "level/world:3: bad <mesh>"},
                      SafeCase{"LineEndsAndTabsStay", "a\n\tb", "a\n\tb"},
                      // A map attribute that would clear the screen and recolour the text.
                      SafeCase{"EscapeSequence", "name '\x1b[2J\x1b[31mred'",
                               "name '\\x1b[2J\\x1b[31mred'"},
                      SafeCase{"CarriageReturnAndBell", "ok\rfake\a", "ok\\x0dfake\\x07"},
                      SafeCase{"Delete", "x\x7fy", "x\\x7fy"},
                      // U+009B, the one-byte CSI, as UTF-8; other non-ASCII text stays.
                      SafeCase{"EightBitControl",
                               "\xc2\x9b"
                               "31m",
                               "\\xc2\\x9b31m"},
                      SafeCase{"Utf8Text", "caf\xc3\xa9 \xc2\xb0", "caf\xc3\xa9 \xc2\xb0"}),
    [](const ::testing::TestParamInfo<SafeCase>& info) { return info.param.name; });

TEST(TerminalSafeTest, NullIsEmpty) { EXPECT_EQ(csTerminalSafe(nullptr), ""); }

}  // namespace
