/*
 * Plays one game from inside the application's frame loop: on each frame a hook reads the game's
 * state, lets the brain choose keys and posts them to the input gate. The player object is made on
 * the first hooked frame, from the registry the application has by then, and is kept until its
 * result is copied out. Indicators pass through a queue of timed observations, so the brain acts
 * on what was shown a reaction time ago, while lives and score are read without delay. When the
 * player is done, one quit event is broadcast and later frames are ignored.
 */
#include "tools/bot/bot_run.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/api/clock.h"
#include "engine/api/dump.h"
#include "engine/api/event.h"
#include "engine/api/keys.h"
#include "engine/app/input_gate.h"
#include "entity/api/pc/properties.h"
#include "src/app.h"
#include "tests/support/no_player_settings.h"

namespace kelvox::bot {

namespace {

constexpr unsigned long kAskForGameFrame = 2;
constexpr int kFireKey = 's';
// An ant that hits must have been shown this long before.
constexpr float kEnemyWarningSeconds = 1.0f;

// The game's own application, with its registry in reach of the bot.
class BotApp : public MainApp {
 public:
  static iObjectRegistry* Registry() { return object_reg; }
};

// What the HUD showed at one moment.
struct Observation {
  float at = 0;
  std::vector<Seen> seen;
};

// A dump without a HUD or indicators gives an empty list, and a missing field takes its default.
// Whatever is not of kind "spit" counts as an enemy.
std::vector<Seen> ReadHud(const nlohmann::json& root) {
  std::vector<Seen> seen;
  auto hud = root.find("hud");
  if (hud == root.end() || !hud->contains("indicators")) return seen;
  for (const auto& item : (*hud)["indicators"]) {
    Seen s;
    s.target = item.value("target", 0u);
    s.spit = item.value("kind", "") == std::string("spit");
    s.distance = item.value("distance", 0.0f);
    s.bearing = item.value("bearing", 0.0f);
    s.eta = item.value("eta", 0.0f);
    seen.push_back(s);
  }
  return seen;
}

// Returns `missing` both when there is no properties class and when it lacks the name, so callers
// pass a value they can tell from, or treat as, a real one.
long LongOf(iCelPlLayer* pl, const char* entity, const char* name, long missing) {
  csRef<iPcProperties> properties(
      celQueryPropertyClassEntity<iPcProperties>(pl->FindEntity(entity)));
  if (!properties) return missing;
  size_t index = properties->GetPropertyIndex(name);
  return index == csArrayItemNotFound ? missing : properties->GetPropertyLong(index);
}

class Player {
 public:
  Player(iObjectRegistry* reg, const BotOptions& options)
      : reg(reg), options(options), brain(options.strategy, options.seed) {}

  // One frame; false when the bot is done.
  bool Frame(unsigned long frame) {
    // Looked up once, on the first frame. If a service is missing the run ends here and the result
    // keeps its defaults.
    if (!gate) {
      gate = csQueryRegistry<iInputGate>(reg);
      pl = csQueryRegistry<iCelPlLayer>(reg);
      clock = csQueryRegistry<iVirtualClock>(reg);
      dumps = csQueryRegistry<iStateDumpRegistry>(reg);
      if (!gate || !pl || !clock || !dumps) return false;
    }
    if (frame == kAskForGameFrame) Tap(CSKEY_ENTER);
    // Releases the key the last frame pressed, so each shot is a fresh press. It comes before the
    // returns below, so the key is let go even when the level has gone.
    if (fireHeld) Key(kFireKey, false), fireHeld = false;

    long lives = LongOf(pl, "player", "lives", kNoPlayer);
    // Without a player the bot waits if no level has begun yet, and is done if one has.
    if (lives == kNoPlayer) return !inLevel;  // a game that ended has left the level
    float now = clock->GetCurrentTicks() / 1000.0f;
    // Starting `lastLives` at the current count keeps the first frame in the level from looking
    // like a hit.
    if (!inLevel) inLevel = true, levelStart = now, lastLives = lives;
    result.kills = static_cast<int>(LongOf(pl, "level", "score", 0));
    result.survived = now - levelStart;

    nlohmann::json root;
    dumps->DumpAll(root);
    // Must come before `lastLives` is updated and before the death check, so the fatal hit counts
    // too: lives going 2, 1, 0, -1 give three hits.
    if (lives < lastLives) CountHit(root, now);
    lastLives = lives;
    if (lives < 0) {
      result.died = true;
      return false;
    }
    if (result.survived >= options.maxSeconds) return false;

    seen.push_back({now, ReadHud(root)});
    // try_emplace keeps the first time a target was seen; later sightings leave it alone, and
    // CountHit() relies on that.
    for (const Seen& s : seen.back().seen) firstShown.try_emplace(s.target, now);
    while (seen.size() > 1 && seen[1].at <= now - kReactionSeconds) seen.pop_front();
    static const std::vector<Seen> nothing;
    // The loop above leaves the newest observation that is old enough at the front. With 16 ms
    // frames at 0.800 s the limit is 0.550 s, so the one from 0.544 s stays and 0.560 s waits
    // behind it. In the first quarter second nothing is old enough and the brain gets an empty
    // list.
    const std::vector<Seen>& shown =
        seen.front().at <= now - kReactionSeconds ? seen.front().seen : nothing;
    Apply(brain.Decide(shown, now, clock->GetElapsedSeconds()));
    result.shots = brain.Shots();
    return true;
  }

  BotResult result;

 private:
  // Kept apart from the negative lives that mean death, so a level not yet loaded is not taken for
  // a dead player.
  static constexpr long kNoPlayer = -1000;

  void CountHit(const nlohmann::json& root, float now) {
    const auto& hit = root["hud"]["last_hit"];
    bool spit = hit.is_object() && hit.value("by", "") == std::string("spit");
    if (spit)
      ++result.hitsBySpit;
    else
      ++result.hitsByEnemy;
    unsigned id = hit.is_object() ? hit.value("target", 0u) : 0u;
    auto shown = firstShown.find(id);
    // An ant first shown at 10.0 s that hits at 10.6 s is unannounced, as 10.0 is later than 9.6;
    // a spit with the same times is not, as its limit is 10.35. A target never shown is
    // unannounced as well.
    float warning = spit ? kReactionSeconds : kEnemyWarningSeconds;
    if (shown == firstShown.end() || shown->second > now - warning) ++result.unannouncedHits;
  }

  void Key(int code, bool down) {
    iEvent ev;
    ev.Name =
        csEventNameRegistry::GetID(reg, down ? csevents::kKeyboardDown : csevents::kKeyboardUp);
    ev.keyEventType = down ? csKeyEventTypeDown : csKeyEventTypeUp;
    ev.rawCode = ev.cookedCode = code;
    gate->Post(ev);
  }
  void Tap(int code) {
    Key(code, true);
    Key(code, false);
  }
  // Posts only changes, so a key held over many frames gives one press and, later, one release.
  void Hold(int code, bool want, bool& held) {
    if (want != held) Key(code, want);
    held = want;
  }
  void Apply(const Keys& keys) {
    Hold(CSKEY_UP, keys.forward, held.forward);
    Hold(CSKEY_DOWN, keys.backward, held.backward);
    Hold(CSKEY_LEFT, keys.left, held.left);
    Hold(CSKEY_RIGHT, keys.right, held.right);
    // Fire skips Hold() because it is a press for one frame; `fireHeld` makes the next Frame()
    // release it.
    if (keys.fire) Key(kFireKey, true), fireHeld = true;
  }

  iObjectRegistry* reg;
  // A reference, so the options must outlive the player; RunBot() keeps both within its own call.
  const BotOptions& options;
  Brain brain;
  csRef<iInputGate> gate;
  csRef<iCelPlLayer> pl;
  csRef<iVirtualClock> clock;
  csRef<iStateDumpRegistry> dumps;
  std::deque<Observation> seen;
  Keys held;
  bool fireHeld = false;
  bool inLevel = false;
  float levelStart = 0;
  long lastLives = 0;
  // When the HUD first showed each entity.
  std::unordered_map<unsigned, float> firstShown;
};

}  // namespace

BotResult RunBot(const BotOptions& options) {
  std::vector<std::string> args = {"kelvox"};
  args.insert(args.end(), options.gameArgs.begin(), options.gameArgs.end());
  // Points into the strings of `args`, which must not change from here until Main() returns.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The bot presses the game's default keys, and its games are not the
  // player's: neither the player's settings nor scores are used.
  UsePrivatePlayerFolders();
  // The game draws from the C library's generator, never seeded by itself.
  std::srand(options.seed);
  BotResult result;
  {
    BotApp app;
    // Declared after `app`, so the player and the references it holds are destroyed first.
    std::unique_ptr<Player> player;
    bool stopped = false;
    app.SetFrameHook([&](unsigned long frame) {
      // Frames may still come after the quit event; this keeps a finished player from running
      // again and the event from being sent twice.
      if (stopped) return;
      iObjectRegistry* reg = BotApp::Registry();
      if (!player) player = std::make_unique<Player>(reg, options);
      if (player->Frame(frame)) return;
      stopped = true;
      csRef<iEventQueue> queue(csQueryRegistry<iEventQueue>(reg));
      queue->GetEventOutlet()->Broadcast(csEventNameRegistry::GetID(reg, csevents::kQuit));
    });
    result.exitStatus = app.Main(static_cast<int>(args.size()), argv.data());
    if (player) {
      // The player's own exitStatus is still the default -1, so the real one is saved across the
      // copy.
      int status = result.exitStatus;
      result = player->result;
      result.exitStatus = status;
    }
  }
  return result;
}

std::string Describe(const BotOptions& options, const BotResult& r) {
  char line[256];
  std::snprintf(line, sizeof(line),
                "seed %u, %s: %d kills, survived %.1f s%s, %d shots, hits taken %d (spit %d, "
                "ant %d, not shown in time %d)",
                options.seed, options.strategy == Strategy::Fight ? "fight" : "stand", r.kills,
                r.survived, r.died ? " (dead)" : " (alive at the end)", r.shots,
                r.hitsBySpit + r.hitsByEnemy, r.hitsBySpit, r.hitsByEnemy, r.unannouncedHits);
  return line;
}

}  // namespace kelvox::bot
