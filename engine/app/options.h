// The framework's command line options, checked before anything opens.
#pragma once

#include <string>

struct csFrameworkOptions {
  bool help = false;
  std::string video = "opengl";
  int width = 1024;
  int height = 768;
  bool fullscreen = false;
  std::string dataDir;       // empty: the data set beside the program
  unsigned fixedStepMs = 0;  // 0: follow real time
  unsigned long frames = 0;  // 0: no limit
  std::string scriptPath;
  float musicVolume = 1.0f;  // 0 to 1; the sound renderer reads it from the command line
  float sfxVolume = 1.0f;
  bool mute = false;
};

// Parses argv[1..]. False with a message in `error` for an unknown option or
// a bad value; a help request is never an error.
bool csParseFrameworkOptions(int argc, const char* const* argv, csFrameworkOptions& out,
                             std::string& error);

// The text printed for --help.
const char* csFrameworkHelpText();
