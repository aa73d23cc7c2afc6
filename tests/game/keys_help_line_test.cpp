// The menu's keyboard line names the keys the player bound, and reads as it
// always did with the default keys.
#include <gtest/gtest.h>

#include "src/key_actions.h"

namespace {

struct HelpLineCase {
  const char* label;
  std::vector<std::pair<size_t, const char*>> bound;  // action index, key
  const char* line;
};

class KeysHelpLineTest : public testing::TestWithParam<HelpLineCase> {};

TEST_P(KeysHelpLineTest, NamesTheBoundKeys) {
  csSettings& settings = csGetSettings();
  const csSettings saved = settings;
  settings = csDefaultSettings(GameKeyActions());
  for (const auto& [index, key] : GetParam().bound) settings.keys[index] = key;
  EXPECT_EQ(KeysHelpLine(), GetParam().line);
  settings = saved;
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, KeysHelpLineTest,
    testing::Values(
        HelpLineCase{
            "Defaults", {}, "Arrows: walk, turn   S: fire   D: jump   A: camera   Esc: menu"},
        HelpLineCase{"FireOnSpace",
                     {{4, "space"}},
                     "Arrows: walk, turn   Space: fire   D: jump   A: camera   Esc: menu"},
        HelpLineCase{"WalkingOffTheArrows",
                     {{0, "w"}, {1, "x"}, {2, "q"}, {3, "e"}},
                     "W/X/Q/E: walk, turn   S: fire   D: jump   A: camera   Esc: menu"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
