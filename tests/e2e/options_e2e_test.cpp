// The options screen as a player uses it: OPTIONS in the menu, a volume and
// a key changed with the keyboard, BACK, and the next start remembering
// them, unless the command line overrides one for that run.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "e2e_support.h"

namespace {

// Where the OPTIONS button is at 1280x720 (60% down, in the middle).
constexpr int kOptionsX = 640, kOptionsY = 432;
// Rows from the first (music volume) down to the fire key.
constexpr int kRowsToFire = 9;

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One key pressed and released at `frame`, two frames a press.
void Press(std::string& script, int& frame, const char* key) {
  script += std::to_string(frame) + " key down " + key + "\n";
  script += std::to_string(frame + 1) + " key up " + key + "\n";
  frame += 2;
}

std::string RunScript(const TempDir& dir, const std::string& config, const std::string& script,
                      const std::string& extra = "") {
  std::string path = dir.Write("script.txt", script);
  return RunProgram(
             "--video=offscreen --mode=1280x720 --fixed-step=16 --script=" + path + " " + extra,
             "XDG_CONFIG_HOME=" + config)
      .output;
}

TEST(OptionsE2ETest, AVolumeAndAKeyChangedThereAreKeptForTheNextStartButNotAnOverride) {
  TempDir dir;
  const std::string config = (dir.path / "config").string();
  std::string script = "30 click " + std::to_string(kOptionsX) + " " + std::to_string(kOptionsY) +
                       "\n32 dump " + dir.File("open.json") + "\n";
  int frame = 33;
  for (int i = 0; i < 5; ++i) Press(script, frame, "left");  // music 100% to 50%
  for (int i = 0; i < kRowsToFire; ++i) Press(script, frame, "down");
  Press(script, frame, "return");
  Press(script, frame, "space");  // fire on Space
  script += std::to_string(frame) + " dump " + dir.File("changed.json") + "\n";
  Press(script, frame, "escape");  // BACK
  script += std::to_string(frame) + " dump " + dir.File("back.json") + "\n";
  script += std::to_string(frame + 1) + " quit\n";
  std::string output = RunScript(dir, config, script);
  ASSERT_NE(output.find("CLICKED OPTIONS ON MENU"), std::string::npos) << output;

  nlohmann::json open = ReadJson(dir.File("open.json"));
  EXPECT_EQ(open["options"]["open"], true);
  EXPECT_EQ(open["options"]["selected"], "music_volume");
  nlohmann::json changed = ReadJson(dir.File("changed.json"));
  EXPECT_EQ(changed["options"]["selected"], "key_fire");
  EXPECT_EQ(changed["options"]["keys"]["fire"], "space");
  EXPECT_DOUBLE_EQ(changed["options"]["music_volume"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(changed["volumes"]["music"].get<double>(), 0.5) << "heard at once";
  nlohmann::json back = ReadJson(dir.File("back.json"));
  EXPECT_EQ(back["options"]["open"], false);
  const std::string saved = ReadText(config + "/kelvox/settings.ini");
  EXPECT_NE(saved.find("music_volume = 0.5\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("key_fire = space\n"), std::string::npos) << saved;

  // The next start remembers both; a command line volume is heard but not kept.
  const std::string again = "5 dump " + dir.File("again.json") + "\n6 quit\n";
  output = RunScript(dir, config, again, "--music-volume=0.2");
  nlohmann::json next = ReadJson(dir.File("again.json"));
  EXPECT_EQ(next["options"]["keys"]["fire"], "space") << output;
  EXPECT_DOUBLE_EQ(next["options"]["music_volume"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(next["volumes"]["music"].get<double>(), 0.2);
  EXPECT_EQ(ReadText(config + "/kelvox/settings.ini"), saved) << "the override is not saved";
}

TEST(OptionsE2ETest, EscapeOnTheOptionsScreenGoesBackAndReturnStillStartsAGame) {
  TempDir dir;
  std::string script =
      "30 click " + std::to_string(kOptionsX) + " " + std::to_string(kOptionsY) + "\n";
  int frame = 32;
  Press(script, frame, "return");  // on the screen: the music volume, not a new game
  Press(script, frame, "escape");
  script += std::to_string(frame) + " dump " + dir.File("menu.json") + "\n";
  Press(script, frame, "return");
  script += std::to_string(frame + 40) + " quit\n";
  std::string output = RunScript(dir, (dir.path / "config").string(), script);
  nlohmann::json menu = ReadJson(dir.File("menu.json"));
  EXPECT_EQ(menu["options"]["open"], false);
  EXPECT_EQ(output.find("Exiting from game"), std::string::npos) << "Escape left the screen only";
  EXPECT_NE(output.find("change from menu to level"), std::string::npos) << output;
  EXPECT_EQ(output.find("change from menu to level"), output.rfind("change from menu to level"));
}

}  // namespace
