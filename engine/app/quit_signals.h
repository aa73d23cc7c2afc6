// SIGTERM, SIGINT and SIGHUP end a run the way closing its window does, on
// every video driver: the run loop sees the request at the next frame and
// posts a quit through the input gate, so the record is closed (and shows
// the quit), the end dump is written and the status is that of a normal
// end. SDL is told to leave these signals to us.
#pragma once

namespace kelvox::app {

// Catches the signals for the length of one run; the destructor puts the
// earlier handlers back (tests run many games in one process).
class QuitSignals {
 public:
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;
};

// True once after a signal asked the run to end.
bool TakeQuitRequest();

}  // namespace kelvox::app
