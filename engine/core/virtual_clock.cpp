/*
 * Supplies frame time in milliseconds: each advance sets the ticks of one frame and adds them to a
 * running total. Advance yields zero while paused, a constant when a fixed step is set, and
 * otherwise the real time since the last call, clamped. The getters only read stored values, so
 * they agree with each other until the next advance.
 */
#include <algorithm>
#include <chrono>

#include "engine/api/clock.h"

namespace {

class VirtualClock : public scfImplementation<VirtualClock, iVirtualClock> {
 public:
  VirtualClock(csTicks fixedStep, csTicks maxStep) : fixedStepMs(fixedStep), maxStepMs(maxStep) {}

  void Advance() override {
    if (paused) {
      elapsed = 0;
      // Moving the mark along keeps the paused time out of the next measured frame.
      last = std::chrono::steady_clock::now();
    } else if (fixedStepMs) {
      elapsed = fixedStepMs;
    } else {
      auto now = std::chrono::steady_clock::now();
      auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
      // A frame that took longer than the clamp is slowed down, so a stall
      // cannot move anything far enough to tunnel through the ground.
      elapsed = static_cast<csTicks>(std::clamp<long long>(realMs, 0, maxStepMs));
      // Moves by the unclamped time: with a clamp of 100, a frame of 250.4 ms counts as 100, the
      // mark moves 250, the other 150 are dropped and 0.4 carries over.
      last += std::chrono::milliseconds(realMs);  // keeps the sub-millisecond rest
    }
    current += elapsed;
  }

  // Works even while paused and leaves the real-time mark alone.
  void AdvanceBy(csTicks ms) override {
    elapsed = ms;
    current += elapsed;
  }

  csTicks GetElapsedTicks() const override { return elapsed; }
  csTicks GetCurrentTicks() const override { return current; }
  float GetElapsedSeconds() const override { return elapsed * 0.001f; }
  void SetPaused(bool p) override {
    // Only a real change from paused to running resets the mark; unpausing a running clock must
    // not lose time already passed.
    if (paused && !p) last = std::chrono::steady_clock::now();
    paused = p;
  }
  bool IsPaused() const override { return paused; }

 private:
  csTicks fixedStepMs;
  csTicks maxStepMs;
  csTicks elapsed = 0;
  csTicks current = 0;
  bool paused = false;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

}  // namespace

csPtr<iVirtualClock> csCreateVirtualClock(csTicks fixedStepMs, csTicks maxStepMs) {
  return csPtr<iVirtualClock>(new VirtualClock(fixedStepMs, maxStepMs));
}
