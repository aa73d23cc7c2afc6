/*
 * Converts between the text of the scores file and a list of entries, and decides which entries
 * are worth keeping; opening and writing the file itself is left to the caller. Reading checks
 * each line strictly but goes on past a bad one, so one damaged line does not cost the others.
 * Dates stay strings throughout, since their fixed width makes alphabetical order the order of
 * time.
 */
#include "src/score_file.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t kKeptBest = 10;
// Nine digits reach 999999999, which fits the 32-bit int that Number adds up in; ten could
// overflow it.
constexpr size_t kMaxScoreDigits = 9;
// "2026-12-18T09:30:05Z": where the digits and the separators stand.
constexpr std::string_view kDatePattern = "dddd-dd-ddTdd:dd:ddZ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks nothing: callers pass only text already known to be digits.
int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// Why `date` is not a date the file writes; empty when it is one.
std::string DateProblem(std::string_view date) {
  bool shaped = date.size() == kDatePattern.size();
  for (size_t i = 0; shaped && i < date.size(); ++i)
    shaped = kDatePattern[i] == 'd' ? IsDigit(date[i]) : date[i] == kDatePattern[i];
  if (!shaped) return "the date is not of the form YYYY-MM-DDThh:mm:ssZ";
  int month = Number(date.substr(5, 2)), day = Number(date.substr(8, 2));
  int hour = Number(date.substr(11, 2)), minute = Number(date.substr(14, 2));
  int second = Number(date.substr(17, 2));
  // Second 60 is let through because UTC has leap seconds.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return "the date is not a real date and time";
  return {};
}

// Why `line` is not sound; empty when it is, with the entry in `entry`.
std::string LineProblem(std::string_view line, ScoreEntry& entry) {
  // Splits at the first space; a second one ends up in the date and fails its pattern. An empty
  // line has no space and so counts as bad.
  size_t space = line.find(' ');
  if (space == std::string_view::npos) return "a score and a date, split by one space, are needed";
  std::string_view score = line.substr(0, space);
  if (score.empty() || !std::all_of(score.begin(), score.end(), IsDigit))
    return "the score is not a whole number";
  if (score.size() > kMaxScoreDigits) return "the score is too large";
  std::string_view date = line.substr(space + 1);
  std::string problem = DateProblem(date);
  if (!problem.empty()) return problem;
  // The entry is filled only after both halves have passed.
  entry.score = Number(score);
  entry.date = date;
  return {};
}

}  // namespace

bool ReadScores(std::string_view text, std::vector<ScoreEntry>& entries, std::string& error) {
  entries.clear();
  error.clear();
  int lineNumber = 0, bad = 0;
  for (size_t start = 0; start < text.size();) {
    // A last line without a newline ends at the text's end; start then moves past it and the loop
    // stops. A newline at the very end adds no empty line.
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    ScoreEntry entry;
    std::string problem = LineProblem(line, entry);
    if (problem.empty()) {
      entries.push_back(std::move(entry));
    } else if (++bad == 1) {
      error = "line " + std::to_string(lineNumber) + ": " + problem;
    }
  }
  // The first bad line is already described, so three bad lines give "(and 2 more bad lines)".
  if (bad > 1) error += " (and " + std::to_string(bad - 1) + " more bad lines)";
  return bad == 0;
}

std::string WriteScores(const std::vector<ScoreEntry>& entries) {
  std::string text;
  for (const ScoreEntry& entry : entries)
    text += std::to_string(entry.score) + " " + entry.date + "\n";
  return text;
}

std::string ScoreDate(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char date[32];
  std::strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%SZ", &utc);
  return date;
}

// The last game must already be in `entries` to be ranked. If it comes eleventh, the cut drops it
// and the final step puts it back at the end, so at most eleven entries remain.
std::vector<ScoreEntry> KeptScores(std::vector<ScoreEntry> entries, const ScoreEntry& last) {
  std::stable_sort(entries.begin(), entries.end(), [](const ScoreEntry& a, const ScoreEntry& b) {
    return a.score != b.score ? a.score > b.score : a.date < b.date;
  });
  if (entries.size() > kKeptBest) entries.resize(kKeptBest);
  if (std::find(entries.begin(), entries.end(), last) == entries.end()) entries.push_back(last);
  return entries;
}

// The pointer leads into `entries` and is good only while that vector is unchanged.
const ScoreEntry* LastScore(const std::vector<ScoreEntry>& entries) {
  const ScoreEntry* last = nullptr;
  for (const ScoreEntry& entry : entries)
    if (!last || entry.date >= last->date) last = &entry;
  return last;
}
