// The virtual clock: all game time comes from here.
#pragma once

#include <cstdint>

#include "engine/api/ref.h"

using csTicks = uint32_t;

struct iVirtualClock : public virtual iBase {
  SCF_INTERFACE(iVirtualClock, 1, 0, 0)
  // Starts a new frame: real elapsed time (clamped), or the fixed step.
  virtual void Advance() = 0;
  // Starts a new frame that advances exactly `ms`, paused or not: a frame
  // of a recorded game played back.
  virtual void AdvanceBy(csTicks ms) = 0;
  // Milliseconds the current frame advanced the clock by.
  virtual csTicks GetElapsedTicks() const = 0;
  // Milliseconds of game time since the clock started.
  virtual csTicks GetCurrentTicks() const = 0;
  // Seconds the current frame advanced the clock by.
  virtual float GetElapsedSeconds() const = 0;
  // A paused clock advances by nothing; the real time that passes while
  // paused is never handed out later as one long frame.
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsPaused() const = 0;
};

// A clock that follows real time with each frame clamped to `maxStepMs`, or,
// when `fixedStepMs` is not 0, advances exactly that much every frame.
csPtr<iVirtualClock> csCreateVirtualClock(csTicks fixedStepMs, csTicks maxStepMs = 100);
