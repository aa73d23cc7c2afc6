/*
 * Implements the 3D graphics interface over an OpenGL canvas, which it creates, owns and registers
 * as the 2D driver. Initialize makes the canvas, Open opens it, and each frame then runs from
 * BeginDraw through DrawScene and FinishDraw to Print. The 3D work goes to a scene renderer that
 * shares the canvas's textures, so its GL objects are released before the canvas closes.
 */
#include <epoxy/gl.h>

#include <string>

#include "engine/api/clock.h"
#include "engine/api/options.h"
#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "engine/render/gl_canvas.h"
#include "engine/render/render_plugins.h"
#include "engine/render/scene_drawer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/software_renderer.h"

namespace {

constexpr const char* kMsgId = "crystalspace.graphics3d.opengl";
constexpr const char* kCanvasTag = "iGraphics2D";

class Graphics3D : public scfImplementation<Graphics3D, iGraphics3D, iComponent, iSceneDrawer> {
 public:
  ~Graphics3D() override {
    if (!canvas) return;
    ReleaseSceneGL();
    canvas->Close();
    if (registry) registry->Unregister(canvas, kCanvasTag);
  }

  bool Initialize(iObjectRegistry* reg) override {
    registry = reg;
    const csFrameworkOptions options = csGetFrameworkOptions(reg);
    smoothing = options.edges;
    // An explicit On or Off is settled here; Auto waits for Open, because the renderer's name can
    // be read only with a context.
    if (smoothing != csEdgeSmoothing::Auto)
      scene.Settings().smoothEdges = smoothing == csEdgeSmoothing::On;
    canvas.AttachNew(csPtr<csGLCanvas>(new csGLCanvas(reg, options)));
    // A failed registration only warns: this object keeps drawing through its own canvas.
    if (reg && !reg->Register(canvas, kCanvasTag))
      csReport(reg, CS_REPORTER_SEVERITY_WARNING, kMsgId, "a canvas is already registered");
    return true;
  }

  bool Open() override {
    if (!canvas) {
      csReport(registry, CS_REPORTER_SEVERITY_ERROR, kMsgId, "the renderer is not initialised");
      return false;
    }
    std::string error;
    if (!canvas->Open(error)) {
      csReport(registry, CS_REPORTER_SEVERITY_ERROR, kMsgId, "%s", error.c_str());
      return false;
    }
    // Auto smooths edges unless the driver is a software renderer; without a context the setting
    // stays as it was.
    if (smoothing == csEdgeSmoothing::Auto && canvas->HasContext())
      scene.Settings().smoothEdges =
          !csIsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
  }

  void Close() override {
    if (!canvas) return;
    ReleaseSceneGL();
    canvas->Close();
  }

  bool BeginDraw(int flags) override {
    if (!canvas || !canvas->BeginDraw()) return false;
    canvas->ClearBuffers(flags & CSDRAW_CLEARSCREEN, flags & CSDRAW_CLEARZBUFFER);
    return true;
  }

  void FinishDraw() override {
    if (canvas) canvas->FinishDraw();
  }

  void Print(const csRect* area) override {
    if (canvas) canvas->Print(area);
  }

  iGraphics2D* GetDriver2D() override { return canvas; }

  kelvox::render::RenderSettings& Settings() override { return scene.Settings(); }

  void DrawScene(iCamera* camera, const csRect& viewport, float scale) override {
    if (!canvas || !canvas->HasContext()) return;
    // 2D queued so far goes underneath the 3D.
    canvas->Flush2D();
    int w = 0, h = 0;
    canvas->GetDrawableSize(w, h);
    // Looked up at the first draw, and again if the weak reference has been cleared; with no clock
    // the scene is drawn at time 0.
    if (!clock && registry) clock = csRef<iVirtualClock>(csQueryRegistry<iVirtualClock>(registry));
    csTicks now = clock ? clock->GetCurrentTicks() : 0;
    std::string error;
    // A failure that repeats every frame is reported once in this object's life, since Close does
    // not reset the flag.
    if (!scene.Draw(camera, viewport, w, h, scale, now, canvas->Textures(),
                    canvas->TakeClearedDepth(), error) &&
        !error.empty() && !sceneErrorShown) {
      csReport(registry, CS_REPORTER_SEVERITY_ERROR, kMsgId, "%s", error.c_str());
      sceneErrorShown = true;
    }
  }

 private:
  // The scene's GL objects go while the context still lives.
  void ReleaseSceneGL() {
    // Callers check `canvas` for null first.
    if (canvas->HasContext()) scene.Release();
  }

  csSceneRenderer scene;
  csEdgeSmoothing smoothing = csEdgeSmoothing::Auto;
  csWeakRef<iVirtualClock> clock;
  bool sceneErrorShown = false;
  csWeakRef<iObjectRegistry> registry;
  csRef<csGLCanvas> canvas;
};

}  // namespace

csPtr<iGraphics3D> csCreateGraphics3D() { return csPtr<iGraphics3D>(new Graphics3D); }
