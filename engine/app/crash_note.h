// When the game crashes (SIGSEGV, SIGABRT, SIGBUS, SIGFPE), one line on
// standard error names the version and the record the game was writing, so
// a bug report can say which build died and attach the record; then the
// signal goes to whatever handled it before (core dumps, sanitizer reports
// and exit status as before). The record is already on disk up to the last frame.
#pragma once

#include <string>

namespace kelvox::app {

// Installs the handler for the length of one run, remembering what the
// line says; the destructor puts the earlier handlers back.
class CrashNote {
 public:
  CrashNote(const std::string& program, const std::string& version, const std::string& record);
  ~CrashNote();
  CrashNote(const CrashNote&) = delete;
  CrashNote& operator=(const CrashNote&) = delete;
};

}  // namespace kelvox::app
