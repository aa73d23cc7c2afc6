// The player's best scores, kept between runs in the scores file
// (src/score_file.h): read at start, a finished game added and the file
// replaced whole. A damaged file is reported once and written again sound;
// a file that cannot be written is reported once and the game goes on.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "engine/api/plugin.h"
#include "src/score_file.h"

class BestScores {
 public:
  // Reads the file at `path` (csUserFilePath's, or empty when the player
  // has no data folder); `reg` is for reports and outlives this object.
  void Load(iObjectRegistry* reg, const std::string& path);
  // A game that ended at `when` with `score`: it becomes the last, and the
  // file is written.
  void Add(long score, std::time_t when);

  bool HasAny() const { return !entries.empty(); }
  long Last() const { return last.score; }
  long Best() const;

 private:
  void Save();
  void Warn(const std::string& message);

  iObjectRegistry* reg = nullptr;
  std::string path;
  std::vector<ScoreEntry> entries;  // as the file keeps them
  ScoreEntry last;
  bool writeFailed = false;  // a failed write is reported once a run
};
