// The best scores file reader on arbitrary bytes. Every refusal explains
// itself; what it reads writes back to a file that reads the same, and what
// the file keeps of it holds the last game and never more than eleven.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/score_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ScoreEntry> entries;
  std::string error;
  bool sound = ReadScores(std::string(reinterpret_cast<const char*>(data), size), entries, error);
  if (sound != error.empty()) __builtin_trap();
  std::vector<ScoreEntry> again;
  if (!ReadScores(WriteScores(entries), again, error) || again != entries) __builtin_trap();
  const ScoreEntry* last = LastScore(entries);
  if (!last) return 0;
  std::vector<ScoreEntry> kept = KeptScores(entries, *last);
  if (kept.size() > 11 || std::find(kept.begin(), kept.end(), *last) == kept.end())
    __builtin_trap();
  return 0;
}
