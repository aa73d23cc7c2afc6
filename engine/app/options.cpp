#include "engine/app/options.h"

#include <sys/stat.h>

#include <charconv>
#include <cstring>

namespace {

constexpr int kMaxCanvasSide = 16384;
constexpr unsigned kMaxFixedStepMs = 1000;

template <class T>
bool ParseNumber(const std::string& text, T& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseMode(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(text.substr(0, x), w) && ParseNumber(text.substr(x + 1), h) && w > 0 &&
         h > 0 && w <= kMaxCanvasSide && h <= kMaxCanvasSide;
}

bool ParseVolume(const std::string& text, float& volume) {
  return ParseNumber(text, volume) && volume >= 0.0f && volume <= 1.0f;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool csParseFrameworkOptions(int argc, const char* const* argv, csFrameworkOptions& out,
                             std::string& error) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-help") == 0) {
      out.help = true;
      return true;
    }

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    std::string name = arg.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    bool hasValue = eq != std::string::npos;

    if (name == "--video" && hasValue) {
      if (value != "opengl" && value != "offscreen" && value != "null") {
        error = "unknown video driver '" + value + "' (use opengl, offscreen or null)";
        return false;
      }
      out.video = value;
    } else if (name == "--mode" && hasValue) {
      if (!ParseMode(value, out.width, out.height)) {
        error = "bad --mode '" + value + "': expected WIDTHxHEIGHT, for example 1280x720";
        return false;
      }
    } else if (name == "--fullscreen" && !hasValue) {
      out.fullscreen = true;
    } else if (name == "--data-dir" && hasValue) {
      if (!IsDirectory(value)) {
        error = "data directory '" + value + "' does not exist";
        return false;
      }
      out.dataDir = value;
    } else if (name == "--fixed-step" && hasValue) {
      if (!ParseNumber(value, out.fixedStepMs) || out.fixedStepMs == 0 ||
          out.fixedStepMs > kMaxFixedStepMs) {
        error = "bad --fixed-step '" + value + "': expected milliseconds from 1 to 1000";
        return false;
      }
    } else if (name == "--frames" && hasValue) {
      if (!ParseNumber(value, out.frames) || out.frames == 0) {
        error = "bad --frames '" + value + "': expected a positive number";
        return false;
      }
    } else if (name == "--script" && hasValue) {
      out.scriptPath = value;
    } else if ((name == "--music-volume" || name == "--sfx-volume") && hasValue) {
      if (!ParseVolume(value, name == "--music-volume" ? out.musicVolume : out.sfxVolume)) {
        error = "bad " + name + " '" + value + "': expected a number from 0 to 1";
        return false;
      }
    } else if (name == "--mute" && !hasValue) {
      out.mute = true;
    } else {
      error = "unknown option '" + arg + "' (see --help)";
      return false;
    }
  }
  return true;
}

const char* csFrameworkHelpText() {
  return "Options:\n"
         "  --help                        print these options and exit\n"
         "  --video=opengl|offscreen|null video driver (default opengl: a window)\n"
         "  --mode=WxH                    canvas size (default 1024x768)\n"
         "  --fullscreen                  full screen\n"
         "  --data-dir=DIR                directory mounted as /this (default: data beside the "
         "program)\n"
         "  --fixed-step=MS               every frame advances exactly MS milliseconds\n"
         "  --frames=N                    quit after N frames\n"
         "  --script=FILE                 timed input and inspection (see README)\n"
         "  --music-volume=V              music volume from 0 to 1 (default 1)\n"
         "  --sfx-volume=V                sound effects volume from 0 to 1 (default 1)\n"
         "  --mute                        no sound at all\n";
}
