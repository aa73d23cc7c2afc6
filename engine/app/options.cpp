/*
 * Turns argv into the options record in stages: a scan for help, a join of separate values onto
 * their names, then a walk that looks each argument up in kOptions and calls that row's apply
 * function. An apply function checks one value and stores it, or sets the error and returns false,
 * which ends the parse at the first bad argument. Rules about pairs of options are tested after
 * the walk, when the order of arguments no longer matters. After a failure the record still holds
 * what earlier arguments stored.
 */
#include "engine/app/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "engine/app/words.h"

namespace {

using kelvox::app::ParseNumber;

constexpr int kMaxCanvasSide = 16384;
constexpr unsigned kMaxFixedStepMs = 1000;

// Splits at the first x, so 1280x720 gives w = 1280 and h = 720. The range is tested only once
// both halves have parsed, and each side may run from 1 to kMaxCanvasSide, both included.
bool ParseMode(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(text.substr(0, x), w) && ParseNumber(text.substr(x + 1), h) && w > 0 &&
         h > 0 && w <= kMaxCanvasSide && h <= kMaxCanvasSide;
}

bool ParseVolume(const std::string& text, float& volume) {
  // Both ends are allowed. A NaN would fail the comparisons, so it could not get through as a
  // volume.
  return ParseNumber(text, volume) && volume >= 0.0f && volume <= 1.0f;
}

bool ApplyVideo(const std::string& value, csFrameworkOptions& out, std::string& error) {
  // Comparing with csVideoDriverName keeps the accepted spellings the same as the names used for
  // the drivers elsewhere; a new driver has to be added to this list, to the message below and to
  // the table's help.
  for (csVideoDriver driver :
       {csVideoDriver::OpenGL, csVideoDriver::Offscreen, csVideoDriver::Null})
    if (value == csVideoDriverName(driver)) {
      out.video = driver;
      return true;
    }
  error = "unknown video driver '" + value + "' (use opengl, offscreen or null)";
  return false;
}

bool ApplyMode(const std::string& value, csFrameworkOptions& out, std::string& error) {
  if (ParseMode(value, out.width, out.height)) return true;
  error = "bad --mode '" + value + "': expected WIDTHxHEIGHT, for example 1280x720";
  return false;
}

bool ApplyDataDir(const std::string& value, csFrameworkOptions& out, std::string& error) {
  // stat follows symbolic links, so a link to a folder passes the S_ISDIR test below like the
  // folder itself.
  struct stat st {};
  if (stat(value.c_str(), &st) != 0) {
    error = "data directory '" + value + "' does not exist; --data-dir=DIR names the folder " +
            "that holds the game's level/, model/ and music/";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "data directory '" + value + "' is a file, not a folder; --data-dir=DIR names " +
            "the folder that holds the game's level/, model/ and music/";
    return false;
  }
  out.dataDir = value;
  return true;
}

bool ApplyFixedStep(const std::string& value, csFrameworkOptions& out, std::string& error) {
  // Zero is refused because the run loop reads a fixedStepMs of 0 as real time, so accepting it
  // would quietly turn the option off.
  if (ParseNumber(value, out.fixedStepMs) && out.fixedStepMs > 0 &&
      out.fixedStepMs <= kMaxFixedStepMs)
    return true;
  error = "bad --fixed-step '" + value + "': expected milliseconds from 1 to 1000";
  return false;
}

bool ApplyFrames(const std::string& value, csFrameworkOptions& out, std::string& error) {
  // Zero is refused here too: the run loop takes 0 frames to mean no limit.
  if (ParseNumber(value, out.frames) && out.frames > 0) return true;
  error = "bad --frames '" + value + "': expected a positive number";
  return false;
}

bool ApplyScript(const std::string& value, csFrameworkOptions& out, std::string&) {
  out.scriptPath = value;
  return true;
}

// An empty path in the options record means that the option was not given. Without this test,
// "--record=" would be accepted and then record nothing, with no message.
bool NeedsFile(const char* option, const std::string& value, std::string& error) {
  if (!value.empty()) return true;
  error = std::string(option) + " needs a file name";
  return false;
}

bool ApplyRecord(const std::string& value, csFrameworkOptions& out, std::string& error) {
  if (!NeedsFile("--record", value, error)) return false;
  out.recordPath = value;
  return true;
}

bool ApplyReplay(const std::string& value, csFrameworkOptions& out, std::string& error) {
  if (!NeedsFile("--replay", value, error)) return false;
  out.replayPath = value;
  return true;
}

// A switch ignores its value argument, which the parser passes as an empty string. The parameter
// is there because every row of the table shares one function type.
bool ApplyReplayStrict(const std::string&, csFrameworkOptions& out, std::string&) {
  out.replayStrict = true;
  return true;
}

bool ApplyDumpAtEnd(const std::string& value, csFrameworkOptions& out, std::string& error) {
  if (!NeedsFile("--dump-at-end", value, error)) return false;
  out.dumpAtEndPath = value;
  return true;
}

bool ApplyPauseOnFocusLoss(const std::string&, csFrameworkOptions& out, std::string&) {
  out.pauseOnFocusLoss = true;
  return true;
}

bool ApplyHelp(const std::string&, csFrameworkOptions& out, std::string&) {
  out.help = true;
  return true;
}

bool ApplyVersion(const std::string&, csFrameworkOptions& out, std::string&) {
  out.version = true;
  return true;
}

// The name is passed in only for the message, so that both volume options can share one check and
// still report which of them was wrong.
bool ApplyVolume(const char* name, const std::string& value, float& volume, std::string& error) {
  if (ParseVolume(value, volume)) return true;
  error = std::string("bad ") + name + " '" + value + "': expected a number from 0 to 1";
  return false;
}

bool ApplyMusicVolume(const std::string& value, csFrameworkOptions& out, std::string& error) {
  return ApplyVolume("--music-volume", value, out.musicVolume, error);
}

bool ApplySfxVolume(const std::string& value, csFrameworkOptions& out, std::string& error) {
  return ApplyVolume("--sfx-volume", value, out.sfxVolume, error);
}

bool ApplyMute(const std::string&, csFrameworkOptions& out, std::string&) {
  out.mute = true;
  return true;
}

bool ApplyFullscreen(const std::string&, csFrameworkOptions& out, std::string&) {
  out.fullscreen = true;
  return true;
}

bool ApplySmoothEdges(const std::string&, csFrameworkOptions& out, std::string&) {
  out.edges = csEdgeSmoothing::On;
  return true;
}

bool ApplySharpEdges(const std::string&, csFrameworkOptions& out, std::string&) {
  out.edges = csEdgeSmoothing::Off;
  return true;
}

// Fields are name, value, help, detail and apply. The value field also steers the parser: when it
// is null, an argument with "=" is refused, and when it is set, one without a value is refused. A
// new option needs a row here and an apply function above.
constexpr csOptionRow kOptions[] = {
    {"--help", nullptr, "print this help and exit (also -h)", nullptr, ApplyHelp},
    {"--version", nullptr, "print the version and exit", nullptr, ApplyVersion},
    {"--video", "opengl|offscreen|null", "video driver (default opengl: a window)",
     "offscreen renders without a window (screenshots on machines without a display); null "
     "draws nothing and is the fastest, for logic tests.",
     ApplyVideo},
    {"--mode", "WxH", "window size (default 1024x768)", nullptr, ApplyMode},
    {"--fullscreen", nullptr, "start full screen (F11 or Alt+Return toggles)", nullptr,
     ApplyFullscreen},
    {"--smooth-edges", nullptr, "smooth jagged edges, also without a graphics card",
     "One more pass over the whole picture: cheap on a graphics card, where edges are smoothed "
     "by default, but on a computer without one (OpenGL drawn by the processor) it more "
     "than doubles the time of a frame, so there edges are smoothed only with this option.",
     ApplySmoothEdges},
    {"--no-smooth-edges", nullptr, "leave edges jagged, also with a graphics card", nullptr,
     ApplySharpEdges},
    {"--data-dir", "DIR", "the game's data folder",
     "By default the data is looked for in ../share/kelvox beside the program, then in "
     "kelvox/ of each XDG data folder ($XDG_DATA_HOME, $XDG_DATA_DIRS), then in data/ beside "
     "the program (a build tree).",
     ApplyDataDir},
    {"--pause-on-focus-loss", nullptr, "pause the game while its window is not focused",
     "By default the game goes on when another window takes the keyboard.", ApplyPauseOnFocusLoss},
    {"--fixed-step", "MS", "every frame advances exactly MS milliseconds, as fast as it can",
     "For reproducible runs: tests, scripted play and benchmarks. Without it frames follow real "
     "time, paced to the display's refresh rate.",
     ApplyFixedStep},
    {"--frames", "N", "quit after N frames", nullptr, ApplyFrames},
    {"--script", "FILE", "timed input, screenshots and state dumps (see the README)", nullptr,
     ApplyScript},
    {"--record", "FILE", "record the game's input and timing to FILE, for --replay",
     "Every key, click and pad control with the frame it reached the game in, and every "
     "frame's time. Attach the file to a bug report: a replay plays the same game again, "
     "frame for frame.",
     ApplyRecord},
    {"--replay", "FILE", "play a game recorded with --record again, in place of live input",
     "The replay uses the recorded window size and ends where the recorded game ended. Only "
     "closing the window interrupts it.",
     ApplyReplay},
    {"--replay-strict", nullptr,
     "with --replay: refuse a record made on other data or another version",
     "A record names the data set and the version it was made with; by default a replay on "
     "others goes ahead with a warning.",
     ApplyReplayStrict},
    {"--dump-at-end", "FILE", "write the world's state to FILE (JSON) when the run ends",
     "With --replay, compare it with the dump written at the end of the recording.",
     ApplyDumpAtEnd},
    {"--music-volume", "V", "music volume from 0 to 1 (default 1)", nullptr, ApplyMusicVolume},
    {"--sfx-volume", "V", "sound effects volume from 0 to 1 (default 1)", nullptr, ApplySfxVolume},
    {"--mute", nullptr, "no sound at all", nullptr, ApplyMute},
};

// The whole name must match, so "--mode=800x600" finds nothing until the caller has cut it at the
// "=". The scan is linear, which is enough for a table read at start-up.
const csOptionRow* FindOption(const std::string& name) {
  for (const csOptionRow& row : kOptions)
    if (name == row.name) return &row;
  return nullptr;
}

// Whether the command line itself names `option` (argv[0] aside).
bool Gives(const std::vector<std::string>& args, const char* option) {
  // The size test comes first because begin() + 1 would run past the end of an empty list, which
  // is what argc = 0 produces.
  return args.size() > 1 && std::find(args.begin() + 1, args.end(), option) != args.end();
}

// The two short spellings have no row in kOptions, so they are recognised only by this function.
bool IsHelp(const char* arg) {
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-help") == 0 ||
         std::strcmp(arg, "-h") == 0;
}

}  // namespace

// The span points at a constant with static storage, so callers may keep it for as long as the
// program runs.
std::span<const csOptionRow> csFrameworkOptionTable() { return kOptions; }

std::vector<std::string> csJoinOptionValues(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    // The program's own name is never looked up, even if it happens to be spelled like an option.
    const csOptionRow* row = i > 0 ? FindOption(arg) : nullptr;
    // The next argument is taken whatever it looks like: "--mode 1280x720" becomes
    // "--mode=1280x720", and "--record --mute" becomes "--record=--mute". An option at the very
    // end has nothing to take and stays bare, so the parser can report that it needs a value.
    if (row && row->value && i + 1 < argc) arg += std::string("=") + argv[++i];
    args.push_back(std::move(arg));
  }
  return args;
}

bool csParseFrameworkOptions(int argc, const char* const* argv, csFrameworkOptions& out,
                             std::string& error) {
  // Help is looked for in the raw arguments before anything is checked, so "--bogus --help" prints
  // help instead of failing on the first argument. It also wins where it stands in the place of
  // another option's value.
  for (int i = 1; i < argc; ++i)
    if (IsHelp(argv[i])) {
      out.help = true;
      return true;
    }

  std::vector<std::string> args = csJoinOptionValues(argc, argv);
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the first "=" separates name from value, so "--data-dir=/a=b" stores "/a=b". With no
    // "=" at all, find returns npos and substr(0, npos) yields the whole argument as the name.
    size_t eq = arg.find('=');
    const csOptionRow* row = FindOption(arg.substr(0, eq));
    bool hasValue = eq != std::string::npos;
    if (!row) {
      error = "unknown option '" + arg + "' (see --help)";
      return false;
    }
    if (row->value && !hasValue) {
      error = "option '" + arg + "' needs a value: " + row->name + "=" + row->value;
      return false;
    }
    if (!row->value && hasValue) {
      error = "option '" + std::string(row->name) + "' takes no value, found '" + arg + "'";
      return false;
    }
    // "--record=" counts as having a value, an empty one, so it gets past the checks above and is
    // left to the apply function to judge.
    if (!row->apply(hasValue ? arg.substr(eq + 1) : std::string(), out, error)) return false;
  }
  // These checks read the finished record rather than single arguments, so "--replay-strict
  // --replay=f" is as good as the other order.
  if (!out.recordPath.empty() && !out.replayPath.empty()) {
    error = "--record and --replay cannot be used together";
    return false;
  }
  if (out.replayStrict && out.replayPath.empty()) {
    error = "--replay-strict needs --replay";
    return false;
  }
  // The record has one edges field, where the later switch overwrites the earlier, so the clash
  // shows only in the arguments. The joined list is searched so that a switch's text used as
  // another option's value does not count.
  if (Gives(args, "--smooth-edges") && Gives(args, "--no-smooth-edges")) {
    error = "--smooth-edges and --no-smooth-edges cannot be used together";
    return false;
  }
  return true;
}

bool csParseFrameworkArguments(int argc, const char* const* argv, csFrameworkOptions& out,
                               std::string& error) {
  // Holds pointers into argv, not copies, and is needed only until the call below returns.
  std::vector<const char*> kept;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // argv[0] is kept because the parser starts at index 1. From "tool --mute --own=3
    // --mode=800x600" the arguments "tool", "--mute" and "--mode=800x600" remain. Values must be
    // joined with "=", since a separate "800x600" matches no row.
    if (i == 0 || FindOption(arg.substr(0, arg.find('=')))) kept.push_back(argv[i]);
  }
  return csParseFrameworkOptions(static_cast<int>(kept.size()), kept.data(), out, error);
}
