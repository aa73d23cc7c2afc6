#include <chrono>
#include <thread>

#include "engine/api/appframework.h"
#include "engine/api/clock.h"
#include "engine/api/graphics.h"
#include "engine/api/options.h"
#include "engine/app/frame_overlay.h"
#include "engine/app/framework_run.h"
#include "engine/app/input_gate.h"
#include "engine/app/quit_signals.h"
#include "engine/app/window_input.h"
#include "engine/render/gl_context.h"

namespace {

using Clock = std::chrono::steady_clock;

// A minimised or hidden window (the game goes on unseen) or a paused game
// repaints at this pace instead of as fast as it can.
constexpr std::chrono::milliseconds kHiddenFrame(50);
// Frames are paced to the display; this when its rate is unknown (no
// window, or a driver that does not say).
constexpr int kDefaultRefreshHz = 60;
constexpr int kFullscreenKey = CSKEY_F1 + 10;  // F11
constexpr int kOverlayKey = CSKEY_F1 + 2;      // F3

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The framework's own keys, whatever the application: F11 toggles full
// screen, F3 the frame-time overlay.
class FrameworkKeys : public scfImplementation<FrameworkKeys, iEventHandler> {
 public:
  FrameworkKeys(iObjectRegistry* reg, csFrameOverlay& overlay) : reg(reg), overlay(overlay) {}
  bool HandleEvent(iEvent& ev) override {
    if (ev.keyEventType != csKeyEventTypeDown) return false;
    if (ev.rawCode == kFullscreenKey) {
      if (csRef<iGLContext> gl = csFrameworkGLContext(reg)) gl->ToggleFullscreen();
      return true;
    }
    if (ev.rawCode == kOverlayKey) {
      overlay.Toggle();
      return true;
    }
    return false;
  }

 private:
  iObjectRegistry* reg;
  csFrameOverlay& overlay;
};

}  // namespace

csFrameRunner::csFrameRunner(iObjectRegistry* r)
    : reg(r),
      queue(csQueryRegistry<iEventQueue>(r)),
      clock(csQueryRegistry<iVirtualClock>(r)),
      gate(csRef<iInputGate>(csQueryRegistry<iInputGate>(r))),
      run(csFrameworkRun::Of(r)),
      windowInput(std::make_unique<kelvox::app::WindowInput>(r)),
      phases{
          // The phases of one frame, in the order they run: the game's code,
          // then the 3D scene, then 2D drawing and presenting.
          csEventNameRegistry::GetID(r, csevents::kFramePre),
          csEventNameRegistry::GetID(r, csevents::kFrameLogic),
          csEventNameRegistry::GetID(r, csevents::kFrame3D),
          csEventNameRegistry::GetID(r, csevents::kFrame2D),
          csEventNameRegistry::GetID(r, csevents::kFrameFinish),
      } {}

csFrameRunner::~csFrameRunner() = default;

void csFrameRunner::Dispatch(int phase) {
  iEvent ev;
  ev.Name = phases[phase];
  queue->Dispatch(ev);
}

bool csFrameRunner::RunFrame(unsigned long frame, bool draw, PhaseTimes* times) {
  csScriptRunner* script = run ? run->script.get() : nullptr;
  gate->StartFrame(frame, clock);
  if (script) script->DeliverInput(frame, gate);
  if (run && run->frameHook) run->frameHook(frame);
  windowInput->Pump(gate);
  if (kelvox::app::TakeQuitRequest()) {
    // A signal ends the run as closing the window does.
    iEvent quit;
    quit.Name = csEventNameRegistry::GetID(reg, csevents::kQuit);
    gate->Post(quit);
  }
  gate->DeliverReplay();
  queue->Process();
  if (queue->IsQuitRequested()) return false;

  const Clock::time_point start = times ? Clock::now() : Clock::time_point();
  if (script) script->BeginFrame(frame);
  Dispatch(kPre);
  Dispatch(kLogic);
  Clock::time_point gameDone = times ? Clock::now() : start, sceneDone = gameDone;
  if (draw) {
    Dispatch(k3D);
    if (times) sceneDone = Clock::now();
    Dispatch(k2D);
    if (after2D) after2D();
    Dispatch(kFinish);
  }
  if (script) script->EndFrame();
  if (times) {
    times->game = Seconds(gameDone - start);
    times->scene = Seconds(sceneDone - gameDone);
    times->draw = draw ? Seconds(Clock::now() - sceneDone) : 0;
  }
  return true;
}

void csApplicationFramework::Run() {
  const csFrameworkOptions options = csGetFrameworkOptions(object_reg);
  csFrameworkRun* run = csFrameworkRun::Of(object_reg);
  csFrameRunner runner(object_reg);
  if (!runner.IsValid()) return;
  csRef<iEventQueue> queue(csQueryRegistry<iEventQueue>(object_reg));
  csRef<iGraphics3D> g3d(csQueryRegistry<iGraphics3D>(object_reg));
  iGraphics2D* canvas = g3d ? g3d->GetDriver2D() : nullptr;
  csRef<iGLContext> gl(csFrameworkGLContext(object_reg));
  csRef<iInputGate> gate(csQueryRegistry<iInputGate>(object_reg));
  csRef<iVirtualClock> clock(csQueryRegistry<iVirtualClock>(object_reg));

  csFrameOverlay overlay;
  runner.SetAfter2D([&overlay, canvas] { overlay.Draw(canvas); });
  csRef<FrameworkKeys> keys;
  keys.AttachNew(csPtr<FrameworkKeys>(new FrameworkKeys(object_reg, overlay)));
  queue->RegisterListener(keys, csEventNameRegistry::GetID(object_reg, csevents::kKeyboardDown));

  // A fixed step runs as fast as it can; real time is paced to the display.
  // A replay brings its own times: off screen nobody watches it, so it runs
  // as fast as it can too, to the same world.
  const bool replayUnseen = !options.replayPath.empty() && options.video != csVideoDriver::OpenGL;
  const bool paced = options.fixedStepMs == 0 && !replayUnseen;
  int refreshHz = gl ? gl->GetRefreshRate() : 0;
  const Clock::duration period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / (refreshHz > 0 ? refreshHz : kDefaultRefreshHz)));

  Clock::time_point frameStart = Clock::now();
  csFrameRunner::PhaseTimes times;
  for (unsigned long frame = 1;; ++frame) {
    const bool shown = !gl || gl->IsShown();
    if (!runner.RunFrame(frame, shown, &times)) break;
    if (options.frames && frame >= options.frames) break;
    if (gate->ReplayOver()) break;

    // A minimised window, or a game standing still (paused, in real time),
    // repaints at a walking pace instead of drawing the same picture at
    // full speed.
    if (!shown || (paced && clock && clock->IsPaused()))
      std::this_thread::sleep_for(kHiddenFrame);
    else if (paced)
      // Where vsync already waited for the display this sleeps no more.
      std::this_thread::sleep_until(frameStart + period);
    Clock::time_point next = Clock::now();
    overlay.Record({times.game, times.scene, times.draw, Seconds(next - frameStart)});
    frameStart = next;
  }
  // The world as the run left it, before the application takes it down.
  if (!options.dumpAtEndPath.empty() && run && run->script)
    run->script->DumpNow(options.dumpAtEndPath);
  queue->RemoveListener(keys);
}
