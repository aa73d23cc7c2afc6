// What an environment holds of its own: the options checked from its command
// line, and the ids of event names. Two environments in one process share
// neither.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/appframework.h"
#include "engine/api/clock.h"
#include "engine/api/event.h"
#include "engine/api/options.h"

namespace {

// An environment built from a command line, taken down at the end.
class Environment {
 public:
  explicit Environment(std::vector<const char*> args) {
    args.insert(args.begin(), "kelvox_test");
    reg = csInitializer::CreateEnvironment(static_cast<int>(args.size()), args.data(), error);
  }
  ~Environment() { csInitializer::DestroyApplication(reg); }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  iObjectRegistry* reg = nullptr;
  std::string error;
};

TEST(EnvironmentTest, HoldsTheOptionsOfItsOwnCommandLine) {
  Environment small({"--video=null", "--mode=640x480", "--fixed-step=16", "--mute"});
  Environment plain({"--video=offscreen"});
  ASSERT_NE(small.reg, nullptr) << small.error;
  ASSERT_NE(plain.reg, nullptr) << plain.error;

  const csFrameworkOptions options = csGetFrameworkOptions(small.reg);
  EXPECT_EQ(options.video, csVideoDriver::Null);
  EXPECT_EQ(options.width, 640);
  EXPECT_EQ(options.height, 480);
  EXPECT_TRUE(options.mute);
  // The clock steps as the command line said.
  csRef<iVirtualClock> clock(csQueryRegistry<iVirtualClock>(small.reg));
  ASSERT_TRUE(clock.IsValid());
  clock->Advance();
  EXPECT_EQ(clock->GetElapsedTicks(), 16u);

  const csFrameworkOptions others = csGetFrameworkOptions(plain.reg);
  EXPECT_EQ(others.video, csVideoDriver::Offscreen);
  EXPECT_EQ(others.width, 1024);
  EXPECT_FALSE(others.mute);
  EXPECT_EQ(others.fixedStepMs, 0u);
}

TEST(EnvironmentTest, ABadCommandLineBuildsNothingAndSaysWhy) {
  Environment bad({"--video=null", "--mode=640"});
  EXPECT_EQ(bad.reg, nullptr);
  EXPECT_NE(bad.error.find("--mode"), std::string::npos) << bad.error;
}

TEST(EnvironmentTest, ARegistryWithoutOptionsGivesTheDefaults) {
  csRef<iObjectRegistry> reg(csCreateObjectRegistry());
  const csFrameworkOptions options = csGetFrameworkOptions(reg);
  EXPECT_EQ(options.video, csVideoDriver::OpenGL);
  EXPECT_EQ(options.width, 1024);
  EXPECT_EQ(options.height, 768);
  EXPECT_TRUE(options.dataDir.empty());
  EXPECT_FALSE(csGetFrameworkOptions(nullptr).mute);
}

TEST(EnvironmentTest, EventNamesAreTheEnvironmentsOwn) {
  Environment first({"--video=null"});
  Environment second({"--video=null"});
  ASSERT_NE(first.reg, nullptr) << first.error;
  ASSERT_NE(second.reg, nullptr) << second.error;

  const csEventID seen = csEventNameRegistry::GetID(first.reg, "kelvox.test.only.first");
  EXPECT_NE(seen, CS_EVENT_INVALID);
  EXPECT_EQ(csEventNameRegistry::GetID(first.reg, "kelvox.test.only.first"), seen);
  EXPECT_STREQ(csEventNameRegistry::GetString(first.reg, seen), "kelvox.test.only.first");
  // The second environment never heard of the name: its table has no such id.
  EXPECT_EQ(csEventNameRegistry::GetString(second.reg, seen), nullptr);
  // Well-known names mean the same event in either, whatever their ids.
  for (const char* name : {csevents::kQuit, csevents::kKeyboardDown}) {
    EXPECT_STREQ(
        csEventNameRegistry::GetString(first.reg, csEventNameRegistry::GetID(first.reg, name)),
        name);
    EXPECT_STREQ(
        csEventNameRegistry::GetString(second.reg, csEventNameRegistry::GetID(second.reg, name)),
        name);
  }
  EXPECT_EQ(csEventNameRegistry::GetID(nullptr, csevents::kQuit), CS_EVENT_INVALID);
}

}  // namespace
