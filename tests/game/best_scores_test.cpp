// The best scores file on disk: a first run, a damaged file of every kind
// (reported once, replaced by a sound one, never a crash) and a file that
// cannot be written (reported once, the game goes on).
#include "src/best_scores.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "game_harness.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::time_t kGameEnd = 1797586205;  // 2026-12-18T09:30:05Z
constexpr const char* kSoundLine = "9 2026-12-17T20:00:00Z\n";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Damage {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* said;           // in the one warning at start; null: nothing said
  const char* fileAfterLoad;  // what the file holds after the start; null: left as it was
};

class BestScoresDamageTest : public testing::TestWithParam<Damage> {};

TEST_P(BestScoresDamageTest, IsSaidOnceAndTheNextGameIsKeptInASoundFile) {
  const Damage& d = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  std::string path = dir.File("kelvox/scores");
  fs::create_directories(dir.path / "kelvox");
  d.make(path);

  BestScores scores;
  testing::internal::CaptureStdout();
  scores.Load(nullptr, path);
  std::string said = testing::internal::GetCapturedStdout();
  if (d.said) {
    EXPECT_EQ(CountOf(said, "WARNING"), 1) << said;
    EXPECT_NE(said.find(d.said), std::string::npos) << said;
  } else {
    EXPECT_EQ(said, "");
  }
  if (d.fileAfterLoad) EXPECT_EQ(Slurp(path), d.fileAfterLoad);

  scores.Add(4, kGameEnd);
  EXPECT_EQ(scores.Last(), 4);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
  std::string kept = Slurp(path);
  EXPECT_NE(kept.find("4 2026-12-18T09:30:05Z\n"), std::string::npos) << kept;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BestScoresDamageTest,
    testing::Values(
        Damage{"NoneYet", [](const std::string&) {}, nullptr, nullptr},
        Damage{"Empty", [](const std::string& p) { std::ofstream{p}; }, nullptr, ""},
        Damage{"BadLines",
               [](const std::string& p) { std::ofstream(p) << "oops\n"
                                                           << kSoundLine << "7\n"; },
               "line 1: a score and a date", kSoundLine},
        Damage{"Binary",
               [](const std::string& p) {
                 std::ofstream(p, std::ios::binary) << std::string("\x89PNG\0\0\xff\xfe", 8);
               },
               "line 1: ", ""},
        Damage{"Huge",
               [](const std::string& p) {
                 std::ofstream(p) << std::string(200 * 1024, '1') << " 2026\n";
               },
               "the scores file", nullptr},
        Damage{"LinkToAnEndlessDevice",
               [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "the scores file",
               nullptr},
        Damage{"LinkToTheNullDevice",
               [](const std::string& p) { fs::create_symlink("/dev/null", p); }, nullptr, nullptr}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A folder where the file goes cannot be replaced: said once at start and
// once at the first game that cannot be kept, and the game goes on.
TEST(BestScoresTest, AFolderInTheWayIsSaidOnceAtStartAndOnceWhenAGameCannotBeKept) {
  TempDir dir;
  std::string path = dir.File("kelvox/scores");
  fs::create_directories(path);
  BestScores scores;
  testing::internal::CaptureStdout();
  scores.Load(nullptr, path);
  scores.Add(3, kGameEnd);
  scores.Add(8, kGameEnd + 60);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountOf(said, "WARNING"), 2) << said;
  EXPECT_NE(said.find("are not kept"), std::string::npos) << said;
  EXPECT_EQ(scores.Last(), 8);
  EXPECT_EQ(scores.Best(), 8);
  EXPECT_TRUE(fs::is_directory(path));
}

TEST(BestScoresTest, AFileWhereTheFolderGoesIsSaidOnceAndTheGameGoesOn) {
  TempDir dir;
  std::string blocker = dir.Write("kelvox", "not a folder");
  BestScores scores;
  testing::internal::CaptureStdout();
  scores.Load(nullptr, blocker + "/scores");
  scores.Add(3, kGameEnd);
  scores.Add(5, kGameEnd + 1);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountOf(said, "WARNING"), 1) << said;
  EXPECT_EQ(Slurp(blocker), "not a folder");
  EXPECT_EQ(scores.Best(), 5);
}

// An unreadable file may still hold the player's scores: it is left alone
// until a game replaces it. Root reads it anyway, so there is nothing to see.
TEST(BestScoresTest, AnUnreadableFileIsSaidAndLeftUntilTheNextGame) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDir dir;
  std::string path = dir.Write("scores", kSoundLine);
  fs::permissions(path, fs::perms::none);
  BestScores scores;
  testing::internal::CaptureStdout();
  scores.Load(nullptr, path);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(CountOf(said, "WARNING"), 1) << said;
  EXPECT_FALSE(scores.HasAny());
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Slurp(path), kSoundLine);
}

TEST(BestScoresTest, TheFileKeepsTheTenBestAndTheLastGameAcrossRuns) {
  TempDir dir;
  std::string path = dir.File("kelvox/scores");
  {
    BestScores first;
    first.Load(nullptr, path);
    EXPECT_FALSE(first.HasAny());
    for (long score = 10; score <= 120; score += 10) first.Add(score, kGameEnd + score);
    first.Add(1, kGameEnd + 500);
  }
  BestScores again;
  again.Load(nullptr, path);
  EXPECT_EQ(again.Last(), 1);
  EXPECT_EQ(again.Best(), 120);
  std::string text = Slurp(path);
  EXPECT_EQ(CountOf(text, "\n"), 11) << text;
  EXPECT_EQ(text.find("\n10 "), std::string::npos) << "the worst of the best go: " << text;
  EXPECT_EQ(text.substr(0, 4), "120 ");
  EXPECT_EQ(text.substr(text.size() - 23), "1 2026-12-18T09:38:25Z\n");
}

}  // namespace
