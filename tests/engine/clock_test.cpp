// The virtual clock paused (the player's choice when the window loses the
// keyboard): no game time passes, and none is handed out in one go later.
#include "engine/api/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

struct PauseCase {
  const char* label;
  csTicks fixedStepMs;
};

class ClockPauseTest : public testing::TestWithParam<PauseCase> {};

TEST_P(ClockPauseTest, PausedFramesAdvanceNothingAndResumingCatchesNothingUp) {
  constexpr csTicks kLongClamp = 10000;  // so a catch-up would show in full
  constexpr auto kPaused = std::chrono::milliseconds(200);
  csRef<iVirtualClock> clock(csCreateVirtualClock(GetParam().fixedStepMs, kLongClamp));
  clock->Advance();
  csTicks before = clock->GetCurrentTicks();
  clock->SetPaused(true);
  EXPECT_TRUE(clock->IsPaused());
  std::this_thread::sleep_for(kPaused);
  clock->Advance();
  EXPECT_EQ(clock->GetElapsedTicks(), 0u);
  EXPECT_EQ(clock->GetElapsedSeconds(), 0.0f);
  EXPECT_EQ(clock->GetCurrentTicks(), before);
  clock->SetPaused(false);
  clock->Advance();
  if (GetParam().fixedStepMs)
    EXPECT_EQ(clock->GetElapsedTicks(), GetParam().fixedStepMs);
  else
    EXPECT_LT(clock->GetElapsedTicks(), kPaused.count() / 2) << "the pause came back as time";
}

INSTANTIATE_TEST_SUITE_P(Clocks, ClockPauseTest,
                         testing::Values(PauseCase{"RealTime", 0}, PauseCase{"FixedStep", 16}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
