// The options screen's rows without drawing: what the keys do to the
// settings, and that binding a key never leaves one key on two actions.
#include "src/options_rows.h"

#include <gtest/gtest.h>

#include <set>

#include "src/key_actions.h"

namespace {

// Drives the options rows directly, with a settings object beside them and no game running. Each
// test builds its own screen, picks a row by name or by moving, then adjusts, activates or binds
// it and reads the change back from the settings. Binding takes two calls in order: activating a
// key row starts the wait for a key, and the next bind call ends it, whether the key is taken or
// not.
constexpr size_t kFirstKeyRow = 5;  // after the five value rows

// Rows and settings are built from the same action list, so a key row and its entry in the
// settings' keys stand for the same action.
struct Screen {
  OptionsRows rows{GameKeyActions()};
  csSettings settings = csDefaultSettings(GameKeyActions());
  // An unknown name gives Count(), one past the last row, so a misspelt name selects no real row.
  size_t RowOf(const std::string& name) const {
    for (size_t i = 0; i < rows.Count(); ++i)
      if (rows.Name(i) == name) return i;
    return rows.Count();
  }
};

TEST(OptionsRowsTest, ListsEveryKeyOfTheGameBetweenTheValuesAndBack) {
  Screen s;
  EXPECT_EQ(s.rows.Count(), kFirstKeyRow + GameKeyActions().size() + 1);
  EXPECT_EQ(s.rows.Name(kFirstKeyRow), "key_forward");
  EXPECT_EQ(s.rows.Value(s.RowOf("key_fire"), s.settings), "S");
  EXPECT_EQ(s.rows.Name(s.rows.Count() - 1), "back");
  s.rows.Move(-1);
  EXPECT_EQ(s.rows.Name(s.rows.Selected()), "back") << "up from the first row wraps";
  EXPECT_EQ(s.rows.Activate(s.settings), OptionsRows::Outcome::Back);
}

TEST(OptionsRowsTest, VolumesStepByTenthsAndStopAtTheEnds) {
  Screen s;
  EXPECT_EQ(s.rows.Adjust(1, s.settings), OptionsRows::Outcome::Changed);
  EXPECT_FLOAT_EQ(s.settings.musicVolume, 1.0f);
  for (int i = 0; i < 3; ++i) s.rows.Adjust(-1, s.settings);
  EXPECT_FLOAT_EQ(s.settings.musicVolume, 0.7f);
  EXPECT_EQ(s.rows.Value(0, s.settings), "70%");
  for (int i = 0; i < 20; ++i) s.rows.Adjust(-1, s.settings);
  EXPECT_FLOAT_EQ(s.settings.musicVolume, 0.0f);
  EXPECT_FLOAT_EQ(s.settings.sfxVolume, 1.0f) << "only the selected row changes";
}

TEST(OptionsRowsTest, SwitchesTurnAndSmoothEdgesGoRound) {
  Screen s;
  s.rows.Select(s.RowOf("full_screen"));
  s.rows.Activate(s.settings);
  EXPECT_TRUE(s.settings.fullscreen);
  s.rows.Select(s.RowOf("smooth_edges"));
  for (const char* shown : {"ON", "OFF", "AUTO"}) {
    s.rows.Activate(s.settings);
    EXPECT_EQ(s.rows.Value(s.rows.Selected(), s.settings), shown);
  }
}

struct BindCase {
  const char* name;
  const char* row;
  const char* key;
  OptionsRows::Outcome outcome;
  const char* fire;  // the fire key after it
  const char* jump;  // the jump key after it
  bool refused;
};

class OptionsBindTest : public ::testing::TestWithParam<BindCase> {};

// The wait must be over after every outcome, including a refused key.
TEST_P(OptionsBindTest, BindsSwapsOrRefuses) {
  const BindCase& c = GetParam();
  Screen s;
  s.rows.Select(s.RowOf(c.row));
  s.rows.Activate(s.settings);
  ASSERT_TRUE(s.rows.WaitingForKey());
  EXPECT_EQ(s.rows.BindKey(c.key, s.settings), c.outcome);
  EXPECT_FALSE(s.rows.WaitingForKey());
  // Indexes 4 and 5 are the places of fire and jump in the action list; reordering that list
  // breaks these two checks.
  EXPECT_EQ(s.settings.keys[4], c.fire);
  EXPECT_EQ(s.settings.keys[5], c.jump);
  EXPECT_EQ(!s.rows.Refusal().empty(), c.refused) << s.rows.Refusal();
  // The set drops repeats, so its size matches only when all keys differ. In the swap case fire
  // takes "d" and jump gets "s", which keeps them distinct.
  std::set<std::string> keys(s.settings.keys.begin(), s.settings.keys.end());
  EXPECT_EQ(keys.size(), s.settings.keys.size()) << "no key on two actions";
}

// Giving up with escape and being refused both return None; only the refusal text tells them
// apart.
INSTANTIATE_TEST_SUITE_P(
    Keys, OptionsBindTest,
    ::testing::Values(
        BindCase{"free_key", "key_fire", "space", OptionsRows::Outcome::Changed, "space", "d",
                 false},
        BindCase{"key_of_another_action_swaps", "key_fire", "d", OptionsRows::Outcome::Changed, "d",
                 "s", false},
        BindCase{"same_key_again", "key_fire", "s", OptionsRows::Outcome::Changed, "s", "d", false},
        BindCase{"escape_gives_up", "key_fire", "escape", OptionsRows::Outcome::None, "s", "d",
                 false},
        BindCase{"return_is_the_menus", "key_jump", "return", OptionsRows::Outcome::None, "s", "d",
                 true},
        BindCase{"function_key_is_the_frameworks", "key_jump", "f11", OptionsRows::Outcome::None,
                 "s", "d", true},
        BindCase{"key_without_a_name", "key_jump", "", OptionsRows::Outcome::None, "s", "d", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
