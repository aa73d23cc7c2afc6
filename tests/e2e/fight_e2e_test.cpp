// A new game played through a script: "s" fires the glowing projectile,
// which flies ahead of the character and draws on the screen.
#include <nlohmann/json.hpp>

#include "e2e_support.h"

namespace {

const nlohmann::json* EntityNamed(const nlohmann::json& dump, const std::string& name) {
  for (const nlohmann::json& e : dump["entities"])
    if (e["name"] == name) return &e;
  return nullptr;
}

// Pixels much brighter than the grass and dirt around the screen's centre.
int GlowingPixels(const Image& image) {
  int glowing = 0;
  for (int y = image.height / 4; y < image.height / 2; ++y)
    for (int x = image.width / 3; x < 2 * image.width / 3; ++x) {
      const unsigned char* p = image.At(x, y);
      if (p[0] > 235 && p[1] > 225 && p[2] > 150) ++glowing;
    }
  return glowing;
}

TEST(FightE2ETest, TheShotFliesAheadAndGlows) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string script = dir.Write(
      "fight.txt", "30 key down return\n31 key up return\n90 dump " + dir.File("before.json") +
                       "\n90 screenshot " + dir.File("before.png") +
                       "\n100 key down s\n101 key up s\n140 dump " + dir.File("flying.json") +
                       "\n140 screenshot " + dir.File("flying.png") + "\n141 quit\n");
  ProgramRun run =
      RunProgram("--video=offscreen --mode=640x360 --fixed-step=16 --script=" + script);
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  nlohmann::json before = nlohmann::json::parse(std::ifstream(dir.File("before.json")));
  nlohmann::json flying = nlohmann::json::parse(std::ifstream(dir.File("flying.json")));

  const nlohmann::json* parked = EntityNamed(before, "weapon");
  ASSERT_NE(parked, nullptr);
  EXPECT_FALSE((*parked)["mesh"]["visible"].get<bool>());
  const nlohmann::json* weapon = EntityNamed(flying, "weapon");
  const nlohmann::json* player = EntityNamed(flying, "player");
  ASSERT_TRUE(weapon && player);
  EXPECT_TRUE((*weapon)["mesh"]["visible"].get<bool>());
  EXPECT_EQ((*weapon)["mesh"]["particles"]["factory"], "partSphere");
  EXPECT_GT((*weapon)["mesh"]["particles"]["count"].get<int>(), 0);
  // 40 frames of 16 ms at 4 units a second, from half a unit ahead.
  auto& w = (*weapon)["mesh"]["position"];
  auto& p = (*player)["mesh"]["position"];
  double ahead =
      std::hypot(w[0].get<double>() - p[0].get<double>(), w[2].get<double>() - p[2].get<double>());
  EXPECT_NEAR(ahead, 0.5 + 4 * 0.64, 0.2);

  Image quiet, shot;
  ASSERT_TRUE(LoadPng(dir.File("before.png"), quiet));
  ASSERT_TRUE(LoadPng(dir.File("flying.png"), shot));
  EXPECT_GT(GlowingPixels(shot), GlowingPixels(quiet) + 10) << "the ball glows on screen";
}

}  // namespace
