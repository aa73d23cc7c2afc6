/*
 * Signal handlers and the run loop meet in one flag: a handler sets it, and TakeQuitRequest reads
 * and clears it. The flag and saved handlers are shared by the whole process, so only one
 * QuitSignals should exist at a time.
 */
#include "engine/app/quit_signals.h"

#include <SDL.h>

#include <csignal>

namespace kelvox::app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

volatile std::sig_atomic_t quitRequested = 0;
struct sigaction earlier[kSignalCount];

// Async-signal-safe: it only sets the flag the run loop reads.
void RequestQuit(int) { quitRequested = 1; }

}  // namespace

QuitSignals::QuitSignals() {
  // A request left over from an earlier run must not end this one.
  quitRequested = 0;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action = {};
  action.sa_handler = RequestQuit;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &earlier[i]);
}

QuitSignals::~QuitSignals() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &earlier[i], nullptr);
}

bool TakeQuitRequest() {
  if (!quitRequested) return false;
  quitRequested = 0;
  return true;
}

}  // namespace kelvox::app
