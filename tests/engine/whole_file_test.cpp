// Files the player keeps and files the player names: a replaced file is
// whole or untouched, and a read never hangs or grows without end.
#include "engine/api/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/api/user_files.h"
#include "support/temp_dir.h"

namespace {

// Exercises whole-file replacing and reading on real files under a temporary folder, then checks
// which path a player's file gets under different environment values. Written contents are read
// back through Slurp, and leftovers show up as a wrong count of folder entries. The read cases
// each carry a small function that creates the thing to read and returns its path; the path cases
// carry variable values and the path expected. ScopedEnv undoes the changes to the process
// environment, so a case does not leak into the next.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the direct entries of any kind, folders included, without descending into them. The
// iterator throws if the folder does not exist, which fails the test.
int FilesIn(const std::filesystem::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(ReplaceWholeFileTest, ReplacesAndMakesTheFolderLeavingNothingElse) {
  TempDir dir;
  std::string path = dir.File("kelvox/settings.ini");
  std::string error;
  ASSERT_TRUE(csReplaceWholeFile(path, "first\n", error)) << error;
  // The first call had to make the folder kelvox as well as the file; this one meets an existing
  // file and must replace it.
  ASSERT_TRUE(csReplaceWholeFile(path, "second\n", error)) << error;
  EXPECT_EQ(Slurp(path), "second\n");
  EXPECT_EQ(FilesIn(dir.path / "kelvox"), 1) << "no temporary file is left beside it";
}

TEST(ReplaceWholeFileTest, AFailureLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  std::string error;
  // A folder in the way of the name: the rename fails after the write.
  std::filesystem::create_directories(dir.path / "scores" / "inside");
  EXPECT_FALSE(csReplaceWholeFile(dir.File("scores"), "10\n", error));
  EXPECT_NE(error.find("cannot write '" + dir.File("scores") + "'"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "scores" / "inside"));
  // The one entry is the folder scores itself; a temporary left behind by the failed rename would
  // make it two.
  EXPECT_EQ(FilesIn(dir.path), 1);
  // A file where the folder should be.
  dir.Write("plain", "x");
  // The first failure's message is still in the string. Without clearing it, the check below would
  // pass even if the second call reported nothing.
  error.clear();
  EXPECT_FALSE(csReplaceWholeFile(dir.File("plain/settings.ini"), "a", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Slurp(dir.File("plain")), "x");
}

struct ReadCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must capture nothing.
  std::string (*make)(const TempDir& dir);  // the path to read
  bool readable;
  const char* said;  // part of the message when not
};

class ReadWholeFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadWholeFileTest, ReadsOrSaysWhy) {
  TempDir dir;
  std::string path = GetParam().make(dir), text, error;
  // The limit is 1 << 20 = 1048576 bytes, the 1 MB of the message. TooLarge writes 2 << 20 =
  // 2097152 bytes, and /dev/zero never ends, so only the limit can stop that read.
  bool read = csReadWholeFile(path, "settings", 1u << 20, text, error);
  EXPECT_EQ(read, GetParam().readable) << error;
  if (!GetParam().readable) {
    EXPECT_NE(error.find("cannot read settings '" + path + "': "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().said), std::string::npos) << error;
    EXPECT_TRUE(text.empty());
  }
}

// The name of a case becomes part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadWholeFileTest,
    ::testing::Values(
        ReadCase{"Regular", [](const TempDir& d) { return d.Write("a.ini", "volume=1\n"); }, true,
                 ""},
        ReadCase{"Empty", [](const TempDir& d) { return d.Write("a.ini", ""); }, true, ""},
        ReadCase{"Missing", [](const TempDir& d) { return d.File("none.ini"); }, false,
                 "No such file"},
        ReadCase{"Folder", [](const TempDir& d) { return d.path.string(); }, false, "a folder"},
        ReadCase{"TooLarge",
                 [](const TempDir& d) { return d.Write("a.ini", std::string(2u << 20, 'x')); },
                 false, "larger than 1 MB"},
        ReadCase{"EndlessDevice", [](const TempDir&) { return std::string("/dev/zero"); }, false,
                 "larger than 1 MB"},
        // Nobody writes to it: it reads as empty instead of waiting for ever.
        ReadCase{"FifoWithoutWriter",
                 [](const TempDir& d) {
                   // An ordinary blocking open of a FIFO for reading waits until some process
                   // opens it for writing, so a reader doing that here would hang the test run.
                   mkfifo(d.File("fifo").c_str(), 0600);
                   return d.File("fifo");
                 },
                 true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadWholeFileTest, GivesTheBytes) {
  TempDir dir;
  std::string text, error;
  // The explicit length 4 keeps the zero byte and what follows; without it the string would end
  // after "a".
  std::string bytes("a\0b\n", 4);
  ASSERT_TRUE(csReplaceWholeFile(dir.File("f"), bytes, error)) << error;
  ASSERT_TRUE(csReadWholeFile(dir.File("f"), "file", 16, text, error)) << error;
  EXPECT_EQ(text, bytes);
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  // Records the present value before changing it; a null value removes the variable.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied because a later setenv may change or free what getenv returned.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Undoes the changes last to first, so a variable set twice ends with its first saved value: 1
  // changed to 2 and then 3 goes back to 2, then 1.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first, it->second->c_str(), 1);
      else
        unsetenv(it->first);
    }
  }

 private:
  // An empty optional means the variable was unset, which differs from an empty value. The names
  // are kept as bare pointers and must outlive this object, as string literals do.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

struct FolderCase {
  const char* name;
  csUserFolder folder;
  const char* xdg;   // the XDG variable's value; null: unset
  const char* home;  // $HOME; null: unset
  const char* path;  // expected; empty: none
};

class UserFilePathTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UserFilePathTest, FollowsTheXdgRules) {
  const FolderCase& c = GetParam();
  ScopedEnv env;
  // Only the variable that belongs to the folder asked for is set; the other keeps the value the
  // test run was started with.
  env.Set(c.folder == csUserFolder::Config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME", c.xdg);
  env.Set("HOME", c.home);
  EXPECT_EQ(csUserFilePath(c.folder, "f"), c.path);
}

// An empty or relative XDG value falls back to $HOME. NothingAbsolute has no XDG value and a
// relative $HOME, so no folder is left and the path is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserFilePathTest,
    ::testing::Values(
        FolderCase{"ConfigFromXdg", csUserFolder::Config, "/x/conf", "/home/p", "/x/conf/kelvox/f"},
        FolderCase{"ConfigFromHome", csUserFolder::Config, nullptr, "/home/p",
                   "/home/p/.config/kelvox/f"},
        FolderCase{"EmptyXdgMeansUnset", csUserFolder::Config, "", "/home/p",
                   "/home/p/.config/kelvox/f"},
        FolderCase{"RelativeXdgIgnored", csUserFolder::Data, "rel/data", "/home/p",
                   "/home/p/.local/share/kelvox/f"},
        FolderCase{"DataFromXdg", csUserFolder::Data, "/x/data", nullptr, "/x/data/kelvox/f"},
        FolderCase{"NothingAbsolute", csUserFolder::Data, nullptr, "relative", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
