// The command line, parsed once at start-up and shared through the registry.
#pragma once

#include <string>
#include <vector>

#include "engine/api/ref.h"

struct iCommandLineParser : public virtual iBase {
  SCF_INTERFACE(iCommandLineParser, 1, 0, 0)
  // The value of "--name=value", or "" for a bare "--name"; null when absent.
  virtual const char* GetOption(const char* name) const = 0;
  virtual bool GetBoolOption(const char* name) const = 0;
  // The directory that holds the running program, with a trailing '/'.
  virtual const char* GetAppDir() const = 0;
};

csPtr<iCommandLineParser> csCreateCommandLineParser(int argc, const char* const* argv);
