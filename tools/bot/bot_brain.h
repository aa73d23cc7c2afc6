// The playing bot's mind: from what the player is shown (the HUD's
// indicators, seen a reaction time late) it decides which keys to hold.
// It knows what it did itself since then (how far it turned), as a player
// does, and nothing else of the world.
#pragma once

#include <random>
#include <vector>

namespace kelvox::bot {

enum class Strategy {
  // Turns to the nearest ant, fires when aligned, steps out of the way of
  // spits it is warned of.
  Fight,
  // Stands and fires straight ahead twice a second.
  Stand,
};

// One indicator as the HUD dump gives it.
struct Seen {
  unsigned target = 0;
  bool spit = false;
  float distance = 0;
  float bearing = 0;  // degrees, positive to the left
  float eta = 0;      // spits only
};

struct Keys {
  bool forward = false, backward = false, left = false, right = false;
  bool fire = false;  // a press this frame
};

class Brain {
 public:
  Brain(Strategy strategy, unsigned seed);

  // `seen` is what the HUD showed a reaction time ago, `seconds` the game
  // time now, `step` the length of this frame in seconds.
  Keys Decide(const std::vector<Seen>& seen, float seconds, float step);

  // What the bot did: shots fired.
  int Shots() const { return shots; }

 private:
  Keys Fight(const std::vector<Seen>& seen, float seconds);
  Keys Stand(float seconds);
  // The bearing a target shown `ago` seconds back has now, after the bot's
  // own turning since.
  float Corrected(float bearing) const;
  void RememberTurn(const Keys& keys, float seconds, float step);

  Strategy strategy;
  std::mt19937 random;
  std::uniform_real_distribution<float> aimError;
  float currentError = 0;
  float lastShot = -100;
  int shots = 0;
  // The bot's own turns in the last reaction time: (time, degrees to the left).
  struct Turn {
    float at, degrees;
  };
  std::vector<Turn> turns;
};

// How long the bot takes to react to what it is shown, and how long a
// shot slows the character (it turns slowly meanwhile).
constexpr float kReactionSeconds = 0.25f;

}  // namespace kelvox::bot
