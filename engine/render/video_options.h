// The renderer's command-line options: video driver, canvas size, full screen,
// edge smoothing.
#pragma once

#include <string>

struct iCommandLineParser;

enum class csVideoDriver { OpenGL, Offscreen, Null };

// Auto: smoothed on a graphics card, not where the processor draws.
enum class csEdgeSmoothing { Auto, On, Off };

struct csVideoOptions {
  csVideoDriver driver = csVideoDriver::OpenGL;
  int width = 1024;
  int height = 768;
  bool fullscreen = false;
  csEdgeSmoothing smoothEdges = csEdgeSmoothing::Auto;
};

// Reads --video, --mode, --fullscreen, --smooth-edges and --no-smooth-edges; a missing parser
// or option keeps the default. False with `error` set when a value is malformed.
bool csReadVideoOptions(const iCommandLineParser* cmdline, csVideoOptions& out, std::string& error);

const char* csVideoDriverName(csVideoDriver driver);

// Whether OpenGL's renderer string (GL_RENDERER; null when unknown) names a
// rasteriser that runs on the processor, where every pixel costs.
bool csIsSoftwareRenderer(const char* glRenderer);
