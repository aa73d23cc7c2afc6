// The best scores file, $XDG_DATA_HOME/kelvox/scores: one game a line,
// "<score> <date>", the score a whole number from 0 to 999999999 and the
// date the game ended in ISO 8601, UTC, to the second
// ("2026-12-18T09:30:05Z"). The ten best come first, best first; the last
// game follows when it is not among them. An empty file holds no scores.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

struct ScoreEntry {
  long score = 0;
  std::string date;  // as the file writes it: sorts as it reads

  bool operator==(const ScoreEntry&) const = default;
};

// Every sound line of `text` into `entries`, in the file's order. False when
// any line is not sound, with `error` naming the first such line and why
// ("line 3: the score is not a whole number") and how many there were.
bool ReadScores(std::string_view text, std::vector<ScoreEntry>& entries, std::string& error);

// The file's text for `entries`, one line each, in their order.
std::string WriteScores(const std::vector<ScoreEntry>& entries);

// `when` as the file writes dates.
std::string ScoreDate(std::time_t when);

// What the file keeps of `entries`: the ten best (the earlier date first
// among equal scores), then `last` when it is not among them.
std::vector<ScoreEntry> KeptScores(std::vector<ScoreEntry> entries, const ScoreEntry& last);

// The game that ended last: the newest date, the later line among equals.
// Null for no entries.
const ScoreEntry* LastScore(const std::vector<ScoreEntry>& entries);
