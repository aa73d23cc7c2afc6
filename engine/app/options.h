// The framework's command line options, checked before anything opens. One
// table drives the parser, --help and the manual page, so they agree.
#pragma once

#include <span>
#include <string>
#include <vector>

struct csFrameworkOptions {
  bool help = false;
  bool version = false;
  std::string video = "opengl";
  int width = 1024;
  int height = 768;
  bool fullscreen = false;
  bool smoothEdges = false;  // --smooth-edges
  bool sharpEdges = false;   // --no-smooth-edges
  std::string dataDir;       // empty: looked for (see the VFS)
  unsigned fixedStepMs = 0;  // 0: follow real time
  unsigned long frames = 0;  // 0: no limit
  std::string scriptPath;
  std::string recordPath;     // --record
  std::string replayPath;     // --replay
  bool replayStrict = false;  // --replay-strict
  std::string dumpAtEndPath;  // --dump-at-end
  float musicVolume = 1.0f;   // 0 to 1; the sound renderer reads it from the command line
  float sfxVolume = 1.0f;
  bool mute = false;
  bool pauseOnFocusLoss = false;
};

struct csOptionRow {
  const char* name;    // "--video"
  const char* value;   // "opengl|offscreen|null"; null for a switch
  const char* help;    // one line
  const char* detail;  // more for the manual page; may be null
  // Stores a value (or sets a switch); false with `error` set when bad.
  bool (*apply)(const std::string& value, csFrameworkOptions& out, std::string& error);
};

// Every option, in the order --help lists them.
std::span<const csOptionRow> csFrameworkOptionTable();

// "--name value" pairs become "--name=value" for options that take a value;
// everything else is kept as it is. argv[0] is kept.
std::vector<std::string> csJoinOptionValues(int argc, const char* const* argv);

// Parses argv[1..]. False with a message in `error` for an unknown option or
// a bad value; a help or version request is never an error.
bool csParseFrameworkOptions(int argc, const char* const* argv, csFrameworkOptions& out,
                             std::string& error);
