// The run's settings file: read before the command line, the window's size
// and full screen remembered when the run ends.
#pragma once

#include <string>
#include <vector>

struct iObjectRegistry;

// Reads the settings file (its problems reported) and puts what it sets in
// front of the command line's own options in `args` (after argv[0]), so the
// command line, read after them, overrides them for this run.
void csPutSettingsBeforeCommandLine(std::vector<std::string>& args);

// Remembers the window's full screen state and its size out of full screen,
// unless the command line chose them for this run, and saves the settings
// when they changed. Does nothing without a real window.
void csRememberWindow(iObjectRegistry* reg, const std::vector<std::string>& commandLine);
