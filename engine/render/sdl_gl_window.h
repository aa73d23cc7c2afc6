// The SDL window and its OpenGL 3.3 core context, or SDL's off-screen
// surface with a real context for headless runs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/api/options.h"

struct SDL_Window;

class csSdlGLWindow {
 public:
  csSdlGLWindow() = default;
  csSdlGLWindow(const csSdlGLWindow&) = delete;
  csSdlGLWindow& operator=(const csSdlGLWindow&) = delete;
  ~csSdlGLWindow() { Close(); }

  // Starts SDL video with the driver `options` names and opens the window
  // with its context current. False with `error` set, everything undone,
  // when any step fails. The null driver is not a window: never pass it.
  bool Open(const csFrameworkOptions& options, std::string& error);
  // Destroys the context and window and stops SDL video. Safe when closed.
  void Close();

  bool IsOpen() const { return context != nullptr; }
  SDL_Window* GetWindow() const { return window; }
  void GetDrawableSize(int& width, int& height) const;
  void Swap();
  // Sets the window's icon from RGBA rows; nothing without a window.
  void SetIcon(const uint8_t* rgba, int width, int height);
  // Full screen at the desktop's resolution, or back to the window size
  // it had before (the --mode size when it started full screen).
  bool ToggleFullscreen();
  // False while a real window is minimised or hidden.
  bool IsShown() const;
  // The refresh rate of the window's display in Hz; 0 when unknown.
  int GetRefreshRate() const;

 private:
  SDL_Window* window = nullptr;
  void* context = nullptr;        // SDL_GLContext
  void* previousFrame = nullptr;  // GLsync: the fence of the last frame presented
  bool isOffscreen = false;
  int windowedWidth = 0, windowedHeight = 0;  // to go back to from full screen
  bool videoStarted = false;
};
