/*
 * Composes a line of text in advance and installs a handler that writes it when one of four fatal
 * signals arrives. The buffer and the saved handlers are shared by the whole file, so CrashNote
 * objects must not overlap.
 */
#include "engine/app/crash_note.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace kelvox::app {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Made before any crash: the handler only writes it.
char note[1024];
size_t noteLength = 0;
struct sigaction earlier[kSignalCount];

// Async-signal-safe: write(2), then whatever handled the signal before us
// (the default action, or a sanitizer's report) gets it again.
void Note(int signal) {
  if (noteLength) {
    ssize_t ignored = write(STDERR_FILENO, note, noteLength);
    (void)ignored;
  }
  for (int i = 0; i < kSignalCount; ++i)
    if (kSignals[i] == signal) sigaction(signal, &earlier[i], nullptr);
  // The signal is blocked while its handler runs, so this one stays pending and reaches the
  // restored handler when Note returns.
  raise(signal);
}

void Append(const char* text) {
  size_t n = std::strlen(text);
  // Cuts what does not fit, keeping a byte for the terminator: at length 1000, a text of 50
  // characters is cut to 23.
  if (noteLength + n >= sizeof(note)) n = sizeof(note) - 1 - noteLength;
  std::memcpy(note + noteLength, text, n);
  noteLength += n;
  note[noteLength] = '\0';
}

}  // namespace

CrashNote::CrashNote(const std::string& program, const std::string& version,
                     const std::string& record) {
  noteLength = 0;
  Append(program.c_str());
  Append(" ");
  Append(version.c_str());
  Append(" crashed");
  if (!record.empty()) {
    Append("; its record up to the last frame is in ");
    Append(record.c_str());
    Append(" (attach it to the bug report)");
  }
  Append("\n");
  struct sigaction action = {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // Installed last, when the line is complete.
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &earlier[i]);
}

CrashNote::~CrashNote() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &earlier[i], nullptr);
  noteLength = 0;
}

}  // namespace kelvox::app
