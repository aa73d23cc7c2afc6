/*
 * Reads the video driver, canvas size, fullscreen and edge smoothing choices from the command
 * line. Each call starts from the defaults, lets the options that are present replace them, and
 * stops with a message at the first one it cannot accept.
 */
#include "engine/render/video_options.h"

#include <charconv>
#include <cstring>

#include "engine/api/cmdline.h"

namespace {

// Beyond any display and beyond what GL implementations accept as a surface.
constexpr int kMaxCanvasSide = 16384;

// The number must fill the whole range: from_chars skips no leading space and stops at the first
// non-digit, so "720p" fails on `at == end` and an empty side fails on `ec`.
bool ParseSide(const char* begin, const char* end, int& value) {
  auto [at, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && at == end && value > 0 && value <= kMaxCanvasSide;
}

// Splits at the first lowercase x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because
// its second side is "720x2". The width may already be written when the height is refused.
bool ParseMode(const char* text, int& w, int& h) {
  const char* end = text + std::strlen(text);
  const char* x = std::strchr(text, 'x');
  return x && ParseSide(text, x, w) && ParseSide(x + 1, end, h);
}

}  // namespace

const char* csVideoDriverName(csVideoDriver driver) {
  switch (driver) {
    case csVideoDriver::Offscreen:
      return "offscreen";
    case csVideoDriver::Null:
      return "null";
    // Leaves the switch for the shared return below, which also covers a value outside the enum.
    case csVideoDriver::OpenGL:
      break;
  }
  return "opengl";
}

bool csReadVideoOptions(const iCommandLineParser* cmdline, csVideoOptions& out,
                        std::string& error) {
  // Resetting first keeps values of an earlier read from surviving, and gives plain defaults when
  // there is no command line. After a failure `out` may be partly filled.
  out = csVideoOptions();
  if (!cmdline) return true;

  if (const char* video = cmdline->GetOption("video")) {
    if (std::strcmp(video, "opengl") == 0) {
      out.driver = csVideoDriver::OpenGL;
    } else if (std::strcmp(video, "offscreen") == 0) {
      out.driver = csVideoDriver::Offscreen;
    } else if (std::strcmp(video, "null") == 0) {
      out.driver = csVideoDriver::Null;
    } else {
      error = std::string("unknown video driver '") + video + "' (use opengl, offscreen or null)";
      return false;
    }
  }
  if (const char* mode = cmdline->GetOption("mode")) {
    if (!ParseMode(mode, out.width, out.height)) {
      error = std::string("bad mode '") + mode + "': expected WIDTHxHEIGHT, for example 1280x720";
      return false;
    }
  }
  out.fullscreen = cmdline->GetBoolOption("fullscreen");
  const bool smooth = cmdline->GetBoolOption("smooth-edges");
  const bool sharp = cmdline->GetBoolOption("no-smooth-edges");
  if (smooth && sharp) {
    error = "--smooth-edges and --no-smooth-edges cannot be used together";
    return false;
  }
  // With neither flag given, the choice stays Auto.
  out.smoothEdges = smooth  ? csEdgeSmoothing::On
                    : sharp ? csEdgeSmoothing::Off
                            : csEdgeSmoothing::Auto;
  return true;
}

bool csIsSoftwareRenderer(const char* glRenderer) {
  if (!glRenderer) return true;
  // Mesa's processor rasterisers; "LLVM" alone also appears in the names of
  // graphics cards whose shaders LLVM compiles.
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (std::strstr(glRenderer, name)) return true;
  return false;
}
