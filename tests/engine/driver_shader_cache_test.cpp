// The GL driver's own shader cache is turned off for the game's process when
// the disk under it is nearly full, unless the player set one of Mesa's
// switches; and the room is measured where the cache would go.
#include "engine/render/driver_shader_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/statvfs.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using kelvox::render::kLeastFreeBytes;
using kelvox::render::kOlderShaderCacheSwitch;
using kelvox::render::kShaderCacheSwitch;

constexpr const char* kVariables[] = {kShaderCacheSwitch, kOlderShaderCacheSwitch,
                                      "MESA_SHADER_CACHE_DIR", "XDG_CACHE_HOME"};

// Clears the variables the cache's switch reads, and puts them back after.
class DriverShaderCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      if (const char* value = getenv(name)) saved.emplace_back(name, value);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : kVariables) unsetenv(name);
    for (const auto& [name, value] : saved) setenv(name, value.c_str(), 1);
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
  }
  static std::optional<std::string> Get(const char* name) {
    const char* value = getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }

 private:
  std::vector<std::pair<const char*, std::string>> saved;
};

// Each switch as the player left it before the call, and as after it; an
// empty optional is an unset variable.
struct SwitchCase {
  const char* label;
  uint64_t room;
  std::optional<std::string> playerSet, playerSetOlder;
  std::optional<std::string> expected, expectedOlder;
};

class DriverShaderCacheSwitchTest : public DriverShaderCacheTest,
                                    public testing::WithParamInterface<SwitchCase> {};

TEST_P(DriverShaderCacheSwitchTest, IsTurnedOffOnlyWhenCrampedAndThePlayerDidNotChoose) {
  const SwitchCase& row = GetParam();
  Set(kShaderCacheSwitch, row.playerSet);
  Set(kOlderShaderCacheSwitch, row.playerSetOlder);
  kelvox::render::TurnOffDriverShaderCacheWhenCramped(row.room);
  EXPECT_EQ(Get(kShaderCacheSwitch), row.expected);
  EXPECT_EQ(Get(kOlderShaderCacheSwitch), row.expectedOlder);
}

constexpr uint64_t kFull = 0;
constexpr uint64_t kCramped = kLeastFreeBytes - 1;
constexpr uint64_t kRoomy = kLeastFreeBytes;

INSTANTIATE_TEST_SUITE_P(
    Switches, DriverShaderCacheSwitchTest,
    testing::Values(
        SwitchCase{"AFullDiskTurnsBothOff", kFull, std::nullopt, std::nullopt, "true", "true"},
        SwitchCase{"ACrampedDiskTurnsBothOff", kCramped, std::nullopt, std::nullopt, "true",
                   "true"},
        SwitchCase{"RoomLeavesTheCacheOn", kRoomy, std::nullopt, std::nullopt, std::nullopt,
                   std::nullopt},
        SwitchCase{"PlayerKeepsTheCacheOnAFullDisk", kFull, "false", std::nullopt, "false",
                   std::nullopt},
        SwitchCase{"PlayerTurnedItOffTheirWay", kRoomy, "1", std::nullopt, "1", std::nullopt},
        SwitchCase{"OlderNameSetByThePlayerIsKept", kFull, std::nullopt, "0", std::nullopt, "0"},
        SwitchCase{"AnEmptyValueIsStillTheirs", kFull, "", std::nullopt, "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

uint64_t FreeBytes(const std::string& dir) {
  struct statvfs fs;
  return statvfs(dir.c_str(), &fs) == 0 ? uint64_t{fs.f_bavail} * fs.f_frsize : 0;
}

// A cold cache's folder is not there yet; the room is that of the disk it
// will be made on. Free space moves while the test runs: a loose match.
TEST_F(DriverShaderCacheTest, RoomIsMeasuredWhereTheCacheWillBeMade) {
  TempDir cache;
  ASSERT_FALSE(cache.path.empty());
  const uint64_t expected = FreeBytes(cache.path.string());
  ASSERT_GT(expected, 0u);
  for (const char* variable : {"XDG_CACHE_HOME", "MESA_SHADER_CACHE_DIR"}) {
    setenv(variable, (cache.path / "not" / "made" / "yet").c_str(), 1);
    uint64_t room = kelvox::render::DriverShaderCacheRoom();
    EXPECT_NEAR(static_cast<double>(room), static_cast<double>(expected), 64.0 * (1 << 20))
        << variable;
    unsetenv(variable);
  }
}

}  // namespace
