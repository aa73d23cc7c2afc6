// kelvox_bot: plays KELVOX with the bot at the controls and prints how the
// game went. Options of its own:
//   --seed=N             the game's random seed (default 1)
//   --strategy=fight|stand
//   --seconds=S          stop a bot still alive after S seconds of game time
// Everything else goes to the game (default: --video=null --fixed-step=16).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/bot/bot_run.h"

namespace {

bool TakeValue(const std::string& arg, const char* name, std::string& value) {
  std::string prefix = std::string(name) + "=";
  if (arg.rfind(prefix, 0) != 0) return false;
  value = arg.substr(prefix.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kelvox::bot;
  BotOptions options;
  bool driverGiven = false, stepGiven = false, dataGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    char* end = nullptr;
    if (TakeValue(arg, "--seed", value)) {
      unsigned long seed = std::strtoul(value.c_str(), &end, 10);
      if (value.empty() || *end) return std::fprintf(stderr, "bad --seed: %s\n", argv[i]), 1;
      options.seed = static_cast<unsigned>(seed);
    } else if (TakeValue(arg, "--strategy", value)) {
      if (value != "fight" && value != "stand")
        return std::fprintf(stderr, "--strategy is fight or stand, not %s\n", value.c_str()), 1;
      options.strategy = value == "fight" ? Strategy::Fight : Strategy::Stand;
    } else if (TakeValue(arg, "--seconds", value)) {
      options.maxSeconds = std::strtof(value.c_str(), &end);
      if (value.empty() || *end || !(options.maxSeconds > 0))
        return std::fprintf(stderr, "bad --seconds: %s\n", argv[i]), 1;
    } else {
      driverGiven |= arg.rfind("--video=", 0) == 0;
      stepGiven |= arg.rfind("--fixed-step=", 0) == 0;
      dataGiven |= arg.rfind("--data-dir=", 0) == 0;
      options.gameArgs.push_back(arg);
    }
  }
  if (!driverGiven) options.gameArgs.push_back("--video=null");
  if (!driverGiven && !stepGiven) options.gameArgs.push_back("--fixed-step=16");
  if (!dataGiven) options.gameArgs.push_back("--data-dir=" KELVOX_DATA_DIR);

  BotResult result = RunBot(options);
  std::printf("\n%s\n", Describe(options, result).c_str());
  return result.exitStatus;
}
