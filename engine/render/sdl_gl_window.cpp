#include "engine/render/sdl_gl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/render/driver_shader_cache.h"

#ifdef KELVOX_SANITIZE
#include <dlfcn.h>
#include <link.h>
#endif

namespace {

constexpr const char* kWindowTitle = "KELVOX";
constexpr int kGLMajor = 3;
constexpr int kGLMinor = 3;
constexpr int kDepthBits = 24;
constexpr int kStencilBits = 8;
// The smallest window the menu is laid out for: its title, buttons and help
// line fit without overlapping from this size up.
constexpr int kMinWindowWidth = 640;
constexpr int kMinWindowHeight = 480;
// How long a present waits at most for the frame before it to be finished;
// a driver that never signals costs a stall, never a hang.
constexpr GLuint64 kFrameWaitNs = 5000000000;

// Chooses the SDL video driver before video starts. The off-screen driver
// overrides SDL_VIDEODRIVER from the environment; a window follows it.
bool SelectDriver(csVideoDriver driver, std::string& error) {
  const char* wanted = driver == csVideoDriver::Offscreen ? "offscreen" : nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    // Someone else started video; its driver cannot change under them.
    const char* current = SDL_GetCurrentVideoDriver();
    bool currentIsOffscreen = current && std::strcmp(current, "offscreen") == 0;
    if ((wanted != nullptr) != currentIsOffscreen) {
      error = std::string("SDL video already runs the '") + (current ? current : "?") + "' driver";
      return false;
    }
    return true;
  }
  if (wanted)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, wanted, SDL_HINT_OVERRIDE);
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  return true;
}

void RequestCoreContext() {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGLMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGLMinor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, kStencilBits);
}

// Leak checks run at exit, after SDL has unloaded the GL driver; what the
// driver keeps for the whole process then looks leaked by an unknown
// module. Sanitizer builds keep every library loaded so far (the driver's
// among them) until exit, so the checker still sees the driver's globals.
void KeepLoadedLibrariesForLeakChecks() {
#ifdef KELVOX_SANITIZE
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0] != '\0')
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

}  // namespace

bool csSdlGLWindow::Open(const csFrameworkOptions& options, std::string& error) {
  Close();
  if (!SelectDriver(options.video, error)) return false;
  kelvox::render::TurnOffDriverShaderCacheWhenCramped(kelvox::render::DriverShaderCacheRoom());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  videoStarted = true;
  // With no display SDL quietly falls back to a driver without a screen; a
  // window that nobody can see is a failure for the window driver.
  const char* current = SDL_GetCurrentVideoDriver();
  if (options.video != csVideoDriver::Offscreen && current &&
      (std::strcmp(current, "offscreen") == 0 || std::strcmp(current, "dummy") == 0)) {
    error = "no display to open a window on (try --video=offscreen)";
    Close();
    return false;
  }

  RequestCoreContext();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The off-screen surface takes any size (tests draw small pictures); a
  // window the player sees never gets smaller than the menu needs.
  isOffscreen = options.video == csVideoDriver::Offscreen;
  windowedWidth = isOffscreen ? options.width : std::max(options.width, kMinWindowWidth);
  windowedHeight = isOffscreen ? options.height : std::max(options.height, kMinWindowHeight);
  window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            windowedWidth, windowedHeight, flags);
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    Close();
    return false;
  }
  if (!isOffscreen) SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
  context = SDL_GL_CreateContext(window);
  if (!context) {
    error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    Close();
    return false;
  }
  KeepLoadedLibrariesForLeakChecks();
  // Vsync where the driver offers it; without it frames simply run unpaced.
  SDL_GL_SetSwapInterval(1);
  return true;
}

void csSdlGLWindow::Close() {
  if (previousFrame) glDeleteSync(static_cast<GLsync>(previousFrame));
  previousFrame = nullptr;
  if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
  context = nullptr;
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted = false;
}

void csSdlGLWindow::GetDrawableSize(int& width, int& height) const {
  width = height = 0;
  if (window) SDL_GL_GetDrawableSize(window, &width, &height);
}

void csSdlGLWindow::Swap() {
  if (!window) return;
  // The off-screen driver draws into a pbuffer, whose swap does nothing: with
  // no flush Mesa keeps every frame's commands queued, and memory grows by
  // gigabytes over a few thousand frames. A window's swap flushes anyway.
  glFlush();
  SDL_GL_SwapWindow(window);
  // At most one frame waits behind the one being drawn, as a window's swap
  // chain keeps it. Nothing else paces a pbuffer: a software rasteriser
  // falling behind keeps queuing whole frames of binned triangles, a few
  // megabytes each, for a hundred frames and more.
  GLsync thisFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (previousFrame) {
    glClientWaitSync(static_cast<GLsync>(previousFrame), GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
    glDeleteSync(static_cast<GLsync>(previousFrame));
  }
  previousFrame = thisFrame;
}

void csSdlGLWindow::SetIcon(const uint8_t* rgba, int width, int height) {
  if (!window || !rgba || width <= 0 || height <= 0) return;
  // SDL copies the pixels; the surface only borrows them for this call.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height,
                                                         32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

bool csSdlGLWindow::ToggleFullscreen() {
  if (!window) return false;
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
    if (SDL_SetWindowFullscreen(window, 0) != 0) return false;
    // Some window managers hand back the full-screen size; ask for the old one.
    SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    return true;
  }
  SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
  return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool csSdlGLWindow::IsShown() const {
  if (!window || isOffscreen) return true;
  Uint32 flags = SDL_GetWindowFlags(window);
  return !(flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
}

int csSdlGLWindow::GetRefreshRate() const {
  if (!window) return 0;
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}
