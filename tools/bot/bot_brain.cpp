#include "tools/bot/bot_brain.h"

#include <algorithm>
#include <cmath>

namespace kelvox::bot {

namespace {

constexpr float kAimErrorDegrees = 3.0f;
// Aligned closely enough to fire.
constexpr float kFireCone = 4.0f;
// The character's turn, degrees a second, normally and just after a shot.
constexpr float kTurnRate = 1.75f * 57.29578f;
constexpr float kSlowTurnRate = 0.1f * 57.29578f;
constexpr float kShotSlowSeconds = 0.5f;
// The shot flies four units a second; the bot waits for it to arrive (or
// nearly) before firing again, since a new shot recalls the last one.
constexpr float kShotSpeed = 4.0f;
constexpr float kMinShotGap = 0.6f, kMaxShotGap = 2.5f;
// A spit arriving sooner than this is stepped away from.
constexpr float kDodgeSeconds = 2.5f;
// Spits from within this many degrees of straight ahead or behind need a
// turn before walking takes the character off their line.
constexpr float kHeadOnDegrees = 35.0f;
// Ants nearer than this are backed away from; farther than this walked to.
constexpr float kTooNear = 7.0f, kTooFar = 30.0f;
// An ant this near is in the way of a dodge.
constexpr float kCrowded = 12.0f;
constexpr float kStandShotGap = 0.5f;

}  // namespace

Brain::Brain(Strategy s, unsigned seed)
    : strategy(s), random(seed), aimError(-kAimErrorDegrees, kAimErrorDegrees) {
  currentError = aimError(random);
}

Keys Brain::Decide(const std::vector<Seen>& seen, float seconds, float step) {
  Keys keys = strategy == Strategy::Fight ? Fight(seen, seconds) : Stand(seconds);
  RememberTurn(keys, seconds, step);
  return keys;
}

Keys Brain::Stand(float seconds) {
  Keys keys;
  if (seconds - lastShot >= kStandShotGap) {
    keys.fire = true;
    lastShot = seconds;
    ++shots;
  }
  return keys;
}

float Brain::Corrected(float bearing) const {
  // Turning left by d degrees moves every bearing d degrees to the right.
  for (const Turn& t : turns) bearing -= t.degrees;
  return bearing;
}

void Brain::RememberTurn(const Keys& keys, float seconds, float step) {
  std::erase_if(turns, [&](const Turn& t) { return t.at < seconds - kReactionSeconds; });
  if (keys.left == keys.right) return;
  bool slowed = seconds - lastShot < kShotSlowSeconds;
  float degrees = (slowed ? kSlowTurnRate : kTurnRate) * step;
  turns.push_back({seconds, keys.left ? degrees : -degrees});
}

Keys Brain::Fight(const std::vector<Seen>& seen, float seconds) {
  Keys keys;
  const Seen* spit = nullptr;
  const Seen* enemy = nullptr;
  for (const Seen& s : seen) {
    if (s.spit) {
      if (s.eta < kDodgeSeconds && (!spit || s.eta < spit->eta)) spit = &s;
    } else if (!enemy || s.distance < enemy->distance) {
      enemy = &s;
    }
  }

  if (spit) {
    // Off the spit's line: walk across it, turning first if it comes
    // head-on.
    float b = Corrected(spit->bearing);
    float off = std::fabs(b);
    // Never step into an ant to dodge a spit.
    bool antAhead =
        enemy && enemy->distance < kCrowded && std::fabs(Corrected(enemy->bearing)) < 90;
    keys.forward = !antAhead;
    keys.backward = antAhead;
    if (off < kHeadOnDegrees || off > 180.0f - kHeadOnDegrees) {
      keys.right = b >= 0;
      keys.left = b < 0;
    }
    return keys;
  }
  if (!enemy) {
    // Nothing shown: look around.
    keys.left = true;
    return keys;
  }

  float b = Corrected(enemy->bearing) + currentError;
  if (b > kFireCone)
    keys.left = true;
  else if (b < -kFireCone)
    keys.right = true;
  if (enemy->distance < kTooNear)
    keys.backward = true;
  else if (enemy->distance > kTooFar && std::fabs(b) < 30)
    keys.forward = true;

  float gap = std::clamp(enemy->distance / kShotSpeed, kMinShotGap, kMaxShotGap);
  if (std::fabs(b) <= kFireCone && seconds - lastShot >= gap) {
    keys.fire = true;
    lastShot = seconds;
    ++shots;
    currentError = aimError(random);
  }
  return keys;
}

}  // namespace kelvox::bot
