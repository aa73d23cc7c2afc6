// A whole game played on a game pad through the script's pad and axis
// lines: start in the menu, walk, turn and fire in the level, start to leave;
// the menu shows the controls of the device last used.
#include <nlohmann/json.hpp>

#include "e2e_support.h"

namespace {

// The result points into `dump`, which has to outlive it; null when no entity has that name.
const nlohmann::json* EntityNamed(const nlohmann::json& dump, const std::string& name) {
  for (const nlohmann::json& e : dump["entities"])
    if (e["name"] == name) return &e;
  return nullptr;
}

// An absent entity counts as not shown, so false alone does not prove that it exists.
bool Shown(const nlohmann::json& dump, const std::string& name) {
  const nlohmann::json* e = EntityNamed(dump, name);
  return e && (*e)["billboard"]["visible"].get<bool>();
}

TEST(PadE2ETest, APadPlaysTheGame) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  auto dump = [&dir](int frame, const char* name) {
    return std::to_string(frame) + " dump " + dir.File(name) + "\n";
  };
  // The dumps fall between the inputs, so that each shows the effect of the step before it: frame
  // 5 comes before the pad is touched, 15 after south is released at 12. lefty is held from 60 to
  // 160, 100 frames of 16 ms or 1.6 s, and walked.json follows one frame later.
  std::string script =
      dir.Write("pad.txt", dump(5, "menu_start.json") + "10 pad down south\n12 pad up south\n" +
                               dump(15, "menu_pad.json") +
                               "20 pad down start\n22 pad up start\n"
                               "60 axis lefty -1\n160 axis lefty 0\n" +
                               dump(161, "walked.json") + "170 pad down south\n172 pad up south\n" +
                               dump(180, "fired.json") + "190 axis leftx 1\n230 axis leftx 0.1\n" +
                               dump(231, "turned.json") + "240 pad down start\n242 pad up start\n" +
                               dump(260, "back.json") + "270 key down up\n272 key up up\n" +
                               dump(280, "keys.json") + "290 quit\n");
  ProgramRun run = RunProgram("--video=null --mode=640x480 --fixed-step=16 --script=" + script);
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  auto read = [&dir](const char* name) {
    return nlohmann::json::parse(std::ifstream(dir.File(name)));
  };

  EXPECT_TRUE(Shown(read("menu_start.json"), "menu_help"));
  EXPECT_FALSE(Shown(read("menu_start.json"), "menu_help_pad"));
  EXPECT_FALSE(Shown(read("menu_pad.json"), "menu_help"));
  EXPECT_TRUE(Shown(read("menu_pad.json"), "menu_help_pad"));

  // Kept in a variable because `player` and `at` refer into it; a temporary would be gone by the
  // next statement.
  nlohmann::json walked = read("walked.json");
  const nlohmann::json* player = EntityNamed(walked, "player");
  ASSERT_NE(player, nullptr) << "start began a game";
  auto& at = (*player)["mesh"]["position"];
  // Elements 0 and 2 leave the height out, and the distance is taken from the world's origin.
  EXPECT_GT(std::hypot(at[0].get<double>(), at[2].get<double>()), 1.0)
      << "the stick walks away from the start";
  nlohmann::json fired = read("fired.json");
  const nlohmann::json* weapon = EntityNamed(fired, "weapon");
  ASSERT_NE(weapon, nullptr);
  EXPECT_TRUE((*weapon)["mesh"]["visible"].get<bool>()) << "south fires";
  nlohmann::json turned = read("turned.json");
  ASSERT_TRUE(EntityNamed(turned, "player") && EntityNamed(fired, "player"));
  // fired.json is from frame 180, before leftx moves at 190, so it holds the facing before the
  // turn.
  EXPECT_NE((*EntityNamed(turned, "player"))["mesh"]["yrot"],
            (*EntityNamed(fired, "player"))["mesh"]["yrot"])
      << "the stick turns";

  nlohmann::json back = read("back.json");
  EXPECT_EQ(EntityNamed(back, "player"), nullptr) << "start in a level goes back to the menu";
  EXPECT_TRUE(Shown(back, "menu_help_pad"));
  // Between back.json at 260 and this dump at 280 the only input is the up key.
  EXPECT_TRUE(Shown(read("keys.json"), "menu_help")) << "a key brings the keyboard's line back";
}

}  // namespace
