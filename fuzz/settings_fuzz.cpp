// The settings file on arbitrary text: whatever it holds, the settings read
// are ones the game can use (volumes from 0 to 1, a window it can open, every
// action on a key of its own), and what the game writes of them reads back
// the same without a word.
//   settings_fuzz -max_total_time=300 fuzz/corpus/settings_fuzz
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/api/settings.h"

namespace {

constexpr int kMaxSide = 16384;
// The game's own actions and keys.
constexpr csKeyAction kActions[] = {
    {"forward", "up", ""},       {"backward", "down", ""}, {"turn_left", "left", ""},
    {"turn_right", "right", ""}, {"fire", "s", ""},        {"jump", "d", ""},
    {"camera", "a", ""},         {"pause", "p", ""},
};

void CheckUsable(const csSettings& s) {
  if (!(s.musicVolume >= 0 && s.musicVolume <= 1) || !(s.sfxVolume >= 0 && s.sfxVolume <= 1))
    __builtin_trap();
  if (s.width < 1 || s.height < 1 || s.width > kMaxSide || s.height > kMaxSide) __builtin_trap();
  if (s.keys.size() != std::size(kActions)) __builtin_trap();
  std::set<std::string> keys(s.keys.begin(), s.keys.end());
  if (keys.size() != s.keys.size()) __builtin_trap();  // a key bound twice
  for (const std::string& key : s.keys)
    if (!csIsBindableKey(key)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  csSettings settings = csDefaultSettings(kActions);
  std::vector<std::string> problems;
  csParseSettings(text, kActions, settings, problems);
  CheckUsable(settings);
  for (const std::string& problem : problems)
    if (problem.rfind("line ", 0) != 0) __builtin_trap();  // every message names its line

  const std::string written = csFormatSettings(settings, kActions);
  csSettings again = csDefaultSettings(kActions);
  std::vector<std::string> none;
  csParseSettings(written, kActions, again, none);
  if (!none.empty() || csFormatSettings(again, kActions) != written) __builtin_trap();
  return 0;
}
