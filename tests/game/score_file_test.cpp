// The best scores file's lines: what is read as a score, what is refused and
// said, and which games the file keeps.
#include "src/score_file.h"

#include <gtest/gtest.h>

namespace {

// Checks the text form of the best scores without touching a file. Reading turns lines of score
// and date into entries and describes bad lines in a message, writing does the reverse, and two
// helpers choose which games stay and which was played last. The dates carry the order of play, so
// the tests give their games dates one second apart, except where equal dates are the point.
constexpr const char* kDate = "2026-12-18T09:30:05Z";

struct ReadCase {
  const char* name;
  std::string text;
  size_t sound;       // entries read
  const char* error;  // in the message; null: the text is sound
};

class ReadScoresTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadScoresTest, KeepsTheSoundLinesAndNamesTheFirstBadOne) {
  const ReadCase& c = GetParam();
  std::vector<ScoreEntry> entries{{1, "stale"}};
  std::string error;
  EXPECT_EQ(ReadScores(c.text, entries, error), c.error == nullptr) << error;
  EXPECT_EQ(entries.size(), c.sound);
  if (c.error) {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  } else {
    EXPECT_EQ(error, "");
  }
}

const std::string kLine = std::string("12 ") + kDate + "\n";

// The Binary text is given its length, 6, because it begins with a zero byte; without the length
// it would be an empty text, which counts as sound.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadScoresTest,
    testing::Values(
        ReadCase{"Empty", "", 0, nullptr}, ReadCase{"TwoGames", kLine + kLine, 2, nullptr},
        ReadCase{"NoLineEndAtTheEnd", kLine + "0 " + kDate, 2, nullptr},
        ReadCase{"Binary", std::string("\0\xff\x01 \x7f\n", 6), 0, "line 1: "},
        ReadCase{"ScoreAlone", "12\n", 0, "line 1: a score and a date"},
        ReadCase{"TwoSpaces", std::string("12  ") + kDate + "\n", 0, "not of the form"},
        ReadCase{"NegativeScore", std::string("-3 ") + kDate + "\n", 0, "not a whole number"},
        ReadCase{"FractionScore", std::string("3.5 ") + kDate + "\n", 0, "not a whole number"},
        ReadCase{"TenDigitScore", std::string("1234567890 ") + kDate + "\n", 0, "too large"},
        ReadCase{"DayOnly", "5 2026-12-18\n", 0, "not of the form"},
        ReadCase{"ThirteenthMonth", "5 2026-13-18T09:30:05Z\n", 0, "not a real date"},
        ReadCase{"Hour24", "5 2026-12-18T24:00:00Z\n", 0, "not a real date"},
        ReadCase{"WindowsLineEnd", std::string("5 ") + kDate + "\r\n", 0, "line 1: "},
        ReadCase{"BlankLineBetween", kLine + "\n" + kLine, 2, "line 2: "},
        ReadCase{"ThreeBad", kLine + "x\n" + kLine + "y\nz\n", 2,
                 "line 2: a score and a date, split by one space, are needed (and 2 more bad "
                 "lines)"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Seconds count up from 10, so they need no leading zero and the dates sort in the order of the
// arguments.
std::vector<ScoreEntry> Games(std::initializer_list<long> scores) {
  std::vector<ScoreEntry> out;
  int second = 10;
  for (long score : scores)
    out.push_back({score, "2026-12-18T09:30:" + std::to_string(second++) + "Z"});
  return out;
}

// Of twelve games the 3 is dropped: it is neither among the ten best nor the last game. The 1
// scores less but is added as the eleventh, because it is the last.
TEST(KeptScoresTest, TheTenBestBestFirstThenTheLastGameWhenItIsNotAmongThem) {
  std::vector<ScoreEntry> games = Games({5, 90, 3, 70, 8, 60, 1, 50, 40, 30, 20, 10});
  ScoreEntry last = games[6];  // the 1: not among the ten best
  std::vector<ScoreEntry> kept = KeptScores(games, last);
  std::vector<long> scores;
  for (const ScoreEntry& e : kept) scores.push_back(e.score);
  EXPECT_EQ(scores, (std::vector<long>{90, 70, 60, 50, 40, 30, 20, 10, 8, 5, 1}));

  kept = KeptScores(games, games[1]);  // the 90: already first
  EXPECT_EQ(kept.size(), 10u);
  EXPECT_EQ(kept.front(), games[1]);
}

// The input order is shuffled, so only the dates can put the games back in order.
TEST(KeptScoresTest, AmongEqualScoresTheEarlierGameStaysAhead) {
  std::vector<ScoreEntry> games = Games({7, 7, 7});
  std::vector<ScoreEntry> kept = KeptScores({games[2], games[0], games[1]}, games[2]);
  EXPECT_EQ(kept, games);
}

// After sorting by score the 70 stands between 90 and 3, and is found by its date, not by its
// place.
TEST(LastScoreTest, TheNewestDateAndTheLaterLineAmongEqualDates) {
  EXPECT_EQ(LastScore({}), nullptr);
  std::vector<ScoreEntry> games = Games({90, 3, 70});
  EXPECT_EQ(LastScore(KeptScores(games, games[2]))->score, 70);
  std::vector<ScoreEntry> sameSecond{{4, kDate}, {9, kDate}};
  EXPECT_EQ(LastScore(sameSecond)->score, 9);
}

// Covers 0 and 999999999, the largest nine-digit score. The games are not sorted by score, so
// neither writing nor reading may reorder them.
TEST(ScoreFileTest, WhatIsWrittenReadsBackTheSame) {
  std::vector<ScoreEntry> games = Games({0, 999999999, 42});
  games.push_back({7, ScoreDate(0)});
  EXPECT_EQ(games.back().date, "1970-01-01T00:00:00Z");
  std::vector<ScoreEntry> back;
  std::string error;
  ASSERT_TRUE(ReadScores(WriteScores(games), back, error)) << error;
  EXPECT_EQ(back, games);
  EXPECT_EQ(WriteScores({{12, kDate}}), kLine);
}

}  // namespace
