#include "src/best_scores.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/api/reporter.h"
#include "engine/api/whole_file.h"

namespace {

constexpr const char* kMsgId = "kelvox.scores";
// Eleven short lines; anything far bigger is not the game's file.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

}  // namespace

void BestScores::Load(iObjectRegistry* registry, const std::string& file) {
  reg = registry;
  path = file;
  if (path.empty()) {
    Warn("No folder for the best scores ($XDG_DATA_HOME and $HOME are not set); they are not kept");
    return;
  }
  // No file yet: the first game writes it.
  std::error_code ec;
  if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found)
    return;
  std::string text, error;
  if (!csReadWholeFile(path, "the scores file", kMaxFileBytes, text, error)) {
    // Left as it is, in case it still holds the player's scores: the next
    // finished game replaces it.
    Warn(error + "; the best scores start empty");
    return;
  }
  if (!ReadScores(text, entries, error)) {
    Warn("'" + path + "' " + error + "; the sound lines are kept and the file is written again");
    if (const ScoreEntry* newest = LastScore(entries)) entries = KeptScores(entries, *newest);
    Save();
  }
  if (const ScoreEntry* newest = LastScore(entries)) last = *newest;
}

void BestScores::Add(long score, std::time_t when) {
  last = {std::max(score, 0L), ScoreDate(when)};
  entries.push_back(last);
  entries = KeptScores(std::move(entries), last);
  Save();
}

long BestScores::Best() const {
  long best = 0;
  for (const ScoreEntry& entry : entries) best = std::max(best, entry.score);
  return best;
}

void BestScores::Save() {
  if (path.empty()) return;
  std::string error;
  if (csReplaceWholeFile(path, WriteScores(entries), error) || writeFailed) return;
  writeFailed = true;
  Warn(error + "; the best scores are not kept");
}

void BestScores::Warn(const std::string& message) {
  csReport(reg, CS_REPORTER_SEVERITY_WARNING, kMsgId, "%s", message.c_str());
}
