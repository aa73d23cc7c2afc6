// The bot plays whole games of the real program on the null driver. A bot
// that sees what the HUD shows, reacts a quarter second late and aims a few
// degrees off must be able to win; one that stands and fires straight ahead
// must lose, or the game is no fight.
#include <gtest/gtest.h>

#include "tools/bot/bot_run.h"

namespace kelvox::bot {
namespace {

BotOptions Game(Strategy strategy, unsigned seed, float seconds) {
  BotOptions options;
  options.strategy = strategy;
  options.seed = seed;
  options.maxSeconds = seconds;
  options.gameArgs = {"--video=null", "--fixed-step=16", "--data-dir=" KELVOX_DATA_DIR};
  return options;
}

class FightingBotTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(FightingBotTest, KillsTenAntsAndLivesTwoMinutes) {
  BotOptions options = Game(Strategy::Fight, GetParam(), 125);
  BotResult result = RunBot(options);
  SCOPED_TRACE(Describe(options, result));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_GE(result.kills, 10);
  EXPECT_GE(result.survived, 120.0f);
  EXPECT_GT(result.shots, result.kills) << "kills come from shots";
  EXPECT_EQ(result.unannouncedHits, 0) << "every hit was shown coming";
}

INSTANTIATE_TEST_SUITE_P(Seeds, FightingBotTest, ::testing::Values(1u, 2u, 3u),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });

TEST(StandingBotTest, DiesFiringStraightAhead) {
  BotOptions options = Game(Strategy::Stand, 1, 300);
  BotResult result = RunBot(options);
  SCOPED_TRACE(Describe(options, result));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.died);
  EXPECT_EQ(result.hitsBySpit + result.hitsByEnemy, 3) << "three lives, the last hit ends it";
  EXPECT_EQ(result.unannouncedHits, 0) << "even standing still, every hit was shown coming";
}

}  // namespace
}  // namespace kelvox::bot
