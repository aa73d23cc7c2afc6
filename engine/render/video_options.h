// The renderer's command-line options: video driver, canvas size, full screen,
// edge smoothing.
#pragma once

#include <string>

struct iCommandLineParser;

enum class csVideoDriver { OpenGL, Offscreen, Null };

struct csVideoOptions {
  csVideoDriver driver = csVideoDriver::OpenGL;
  int width = 1024;
  int height = 768;
  bool fullscreen = false;
  bool smoothEdges = true;
};

// Reads --video, --mode, --fullscreen, --smooth-edges and --no-smooth-edges; a missing parser
// or option keeps the default. False with `error` set when a value is malformed.
bool csReadVideoOptions(const iCommandLineParser* cmdline, csVideoOptions& out, std::string& error);

const char* csVideoDriverName(csVideoDriver driver);
