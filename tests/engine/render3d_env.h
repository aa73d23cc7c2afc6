// A window on the 3D scene for the renderer's and loader's tests and the
// benchmark: the engine, loader and VFS over a data set (the game's unless
// told otherwise), drawn by the real renderer on the off-screen driver (or
// not at all on the null driver).
#pragma once

#include <string>
#include <vector>

#include "engine/api/builtin_plugins.h"
#include "engine/api/image.h"
#include "engine/api/loader.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "engine/api/view.h"
#include "engine/render/render_settings.h"
#include "engine/render/scene_drawer.h"
#include "tests/engine/graphics_env.h"

struct Rgb3 {
  int r = 0, g = 0, b = 0;
  int Sum() const { return r + g + b; }
};

struct Frame {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  Rgb3 At(int x, int y) const {
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
    return {p[0], p[1], p[2]};
  }
  // The mean colour of a rectangle.
  Rgb3 Mean(int x0, int y0, int x1, int y1) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) {
        Rgb3 c = At(x, y);
        r += c.r;
        g += c.g;
        b += c.b;
      }
    if (n == 0) return {};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
  }
};

class SceneWindow {
 public:
  SceneWindow(int width, int height, const char* driver = "offscreen",
              const std::string& dataDir = KELVOX_DATA_DIR)
      : env({std::string("--video=") + driver,
             "--mode=" + std::to_string(width) + "x" + std::to_string(height),
             "--data-dir=" + dataDir}) {
    csRegisterEnginePlugins();
    vfs = env.Load<iVFS>("crystalspace.kernel.vfs");
    images = env.Load<iImageIO>(kImageIOClassId);
    g3d = env.LoadRenderer();
    engine = env.Load<iEngine>("crystalspace.engine.3d");
    loader = env.Load<iLoader>("crystalspace.level.loader");
    open = g3d && g3d->Open();
    if (open) g2d = g3d->GetDriver2D();
    view = csRef<iView>(csCreateView(engine, g3d));
  }
  ~SceneWindow() {
    view = nullptr;
    if (engine) engine->DeleteAll();
  }

  bool IsOpen() const { return open; }
  // The switches the renderer draws with, as it chose them when it opened.
  kelvox::render::RenderSettings& Settings() {
    return csRef<iSceneDrawer>(scfQueryInterface<iSceneDrawer>(g3d))->Settings();
  }
  std::string WhyNot() const { return "no off-screen OpenGL context: " + env.log->AllText(); }

  // Loads a map of the data set into a region of its own and puts the
  // camera at its start position "Camera".
  bool LoadMap(const char* path, const char* region = "main") {
    iRegion* r = engine->CreateRegion(region);
    csIgnoredMapElements entityPart{"entity", "behaviour"};
    if (!loader->LoadMapFile(path, r, &entityPart)) return false;
    iCameraPosition* start = engine->FindCameraPosition("Camera", r);
    return start && start->Load(view->GetCamera());
  }

  // Draws one frame the way the game does and reads it back.
  Frame Draw() {
    Frame f;
    g3d->BeginDraw(CSDRAW_3DGRAPHICS | CSDRAW_CLEARSCREEN | CSDRAW_CLEARZBUFFER);
    view->Draw();
    g3d->FinishDraw();
    if (g2d) g2d->ReadPixels(f.rgba, f.w, f.h);
    return f;
  }
  bool Save(const Frame& f, const std::string& path) {
    return images && images->SavePNG(path.c_str(), f.rgba.data(), f.w, f.h);
  }

  GraphicsEnv env;
  csRef<iVFS> vfs;
  csRef<iImageIO> images;
  csRef<iGraphics3D> g3d;
  csRef<iEngine> engine;
  csRef<iLoader> loader;
  csRef<iView> view;
  iGraphics2D* g2d = nullptr;
  bool open = false;
};
