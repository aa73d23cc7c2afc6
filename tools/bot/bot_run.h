// Runs the real game with the bot at the controls: it starts a game from
// the menu, plays it through the input gate as a player would and keeps the
// score of what happened.
#pragma once

#include <string>
#include <vector>

#include "tools/bot/bot_brain.h"

namespace kelvox::bot {

struct BotOptions {
  Strategy strategy = Strategy::Fight;
  unsigned seed = 1;
  // Game time after which a bot still alive stops.
  float maxSeconds = 192;
  // The game's own options (driver, fixed step, mode, data folder).
  std::vector<std::string> gameArgs;
};

struct BotResult {
  int exitStatus = -1;
  int kills = 0;
  float survived = 0;  // seconds of game time in the level
  bool died = false;
  int shots = 0;
  int hitsBySpit = 0, hitsByEnemy = 0;
  // Hits by something the HUD had not shown long enough to react: an ant
  // not shown for a second before, a spit not shown for a reaction time.
  int unannouncedHits = 0;
};

BotResult RunBot(const BotOptions& options);

// One line for people: "seed 3, fight: 21 kills, survived 192.0 s, ...".
std::string Describe(const BotOptions& options, const BotResult& result);

}  // namespace kelvox::bot
