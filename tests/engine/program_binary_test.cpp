// The shader program cache's files: what is written reads back under its
// key and under no other, damaged or foreign files are refused, and the
// cache folder follows the XDG variables.
#include "engine/render/program_binary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/graphics_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kKey = 0x0123456789abcdefull;
constexpr size_t kHeaderSize = 28;  // magic, version, key, format, length

csProgramBinary Sample() {
  csProgramBinary b;
  b.format = 0x8741;
  for (int i = 0; i < 100; ++i) b.bytes.push_back(static_cast<uint8_t>(i * 7));
  return b;
}

TEST(ProgramBinaryFileTest, WhatIsWrittenReadsBackUnderItsKey) {
  csProgramBinary in = Sample();
  std::vector<uint8_t> file = csEncodeProgramBinary(kKey, in);
  EXPECT_EQ(file.size(), kHeaderSize + in.bytes.size());
  csProgramBinary out;
  ASSERT_TRUE(csDecodeProgramBinary(file.data(), file.size(), kKey, out));
  EXPECT_EQ(out.format, in.format);
  EXPECT_EQ(out.bytes, in.bytes);
}

TEST(ProgramBinaryFileTest, DamagedOrForeignFilesAreRefused) {
  const std::vector<uint8_t> good = csEncodeProgramBinary(kKey, Sample());
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    uint64_t key = kKey;
  };
  const Case cases[] = {
      {"another key", [](std::vector<uint8_t>&) {}, kKey + 1},
      {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
      {"only the header", [](std::vector<uint8_t>& f) { f.resize(kHeaderSize); }},
      {"cut in the header", [](std::vector<uint8_t>& f) { f.resize(kHeaderSize - 1); }},
      {"cut in the program", [](std::vector<uint8_t>& f) { f.pop_back(); }},
      {"a byte too many", [](std::vector<uint8_t>& f) { f.push_back(0); }},
      {"another magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
      {"another file version", [](std::vector<uint8_t>& f) { f[8] = 2; }},
      {"a length past the end", [](std::vector<uint8_t>& f) { f[kHeaderSize - 1] = 0x7f; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    c.damage(file);
    csProgramBinary out;
    EXPECT_FALSE(csDecodeProgramBinary(file.data(), file.size(), c.key, out)) << c.what;
  }
}

TEST(ProgramBinaryCacheTest, KeysTellDriversAndSourcesApart) {
  csProgramBinaryCache mesa("/tmp", "Mesa\nllvmpipe\n4.5\n");
  csProgramBinaryCache other("/tmp", "Mesa\nllvmpipe\n4.6\n");
  const uint64_t key = mesa.Key("#version 330\n", "void main() {}", "out vec4 c;");
  EXPECT_EQ(key, mesa.Key("#version 330\n", "void main() {}", "out vec4 c;"));
  EXPECT_NE(key, other.Key("#version 330\n", "void main() {}", "out vec4 c;"));
  EXPECT_NE(key, mesa.Key("#version 330\n#define FOG\n", "void main() {}", "out vec4 c;"));
  EXPECT_NE(key, mesa.Key("#version 330\n", "void main() { }", "out vec4 c;"));
  // The same text split differently between the stages is another program.
  EXPECT_NE(mesa.Key("", "ab", "c"), mesa.Key("", "a", "bc"));
}

class ProgramBinaryDirTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.path.empty()); }
  TempDir dir{"kelvox-programs"};
  const fs::path& root = dir.path;
};

TEST_F(ProgramBinaryDirTest, StoredProgramsLoadUnderTheirKeyOnly) {
  csProgramBinaryCache cache((root / "made" / "on" / "store").string(), "driver");
  csProgramBinary out;
  EXPECT_FALSE(cache.Load(kKey, out)) << "nothing stored yet";
  cache.Store(kKey, Sample());
  ASSERT_TRUE(cache.Load(kKey, out));
  EXPECT_EQ(out.bytes, Sample().bytes);
  EXPECT_FALSE(cache.Load(kKey + 1, out));

  // A file copied under another key's name is not that key's program.
  fs::copy_file(cache.PathOf(kKey), cache.PathOf(kKey + 1));
  EXPECT_FALSE(cache.Load(kKey + 1, out));
  // Only the finished file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(cache.Dir()), fs::directory_iterator()), 2);
}

TEST_F(ProgramBinaryDirTest, AnythingButAPlainFileIsPassedOverAtOnce) {
  csProgramBinaryCache cache(root.string(), "driver");
  csProgramBinary out;
  // A FIFO nobody writes to would block an ordinary open for ever.
  ASSERT_EQ(mkfifo(cache.PathOf(kKey).c_str(), 0600), 0);
  EXPECT_FALSE(cache.Load(kKey, out));
  fs::create_directory(cache.PathOf(kKey + 1));
  EXPECT_FALSE(cache.Load(kKey + 1, out));
  // A plain file stored afterwards under a third key still loads.
  cache.Store(kKey + 2, Sample());
  EXPECT_TRUE(cache.Load(kKey + 2, out));
}

TEST_F(ProgramBinaryDirTest, AFolderThatCannotBeMadeKeepsNothingAndSaysNothing) {
  std::ofstream(root / "a file") << "in the way";
  csProgramBinaryCache cache((root / "a file" / "shaders").string(), "driver");
  cache.Store(kKey, Sample());
  csProgramBinary out;
  EXPECT_FALSE(cache.Load(kKey, out));
  csProgramBinaryCache none("", "driver");
  none.Store(kKey, Sample());
  EXPECT_FALSE(none.Load(kKey, out));
}

TEST(ProgramBinaryCacheTest, TheFolderFollowsTheXdgCacheHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* dir;
  };
  const Case cases[] = {
      {"/var/cache/me", "/home/me", "/var/cache/me/kelvox/shaders"},
      {nullptr, "/home/me", "/home/me/.cache/kelvox/shaders"},
      {"", "/home/me", "/home/me/.cache/kelvox/shaders"},
      // A relative path is not a cache folder by the XDG rules.
      {"relative/cache", "/home/me", "/home/me/.cache/kelvox/shaders"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    ScopedEnv vars;
    vars.Set("XDG_CACHE_HOME", c.xdg);
    vars.Set("HOME", c.home);
    EXPECT_EQ(csProgramBinaryCache::DefaultDir(), c.dir)
        << "XDG_CACHE_HOME=" << (c.xdg ? c.xdg : "(unset)")
        << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
