// The application framework: environment, start-up helpers, the run loop
// and the base event handler of the game's application class.
#pragma once

#include <cstdarg>
#include <functional>
#include <memory>
#include <string>

#include "engine/api/app_help.h"
#include "engine/api/clock.h"
#include "engine/api/event.h"
#include "engine/api/objreg.h"

namespace csInitializer {
// Builds the environment: the framework's options, checked from the command
// line as Main checks them (--video, --fixed-step, ...) and held by the
// registry, the plug-in manager, event queue, clock and command line. Null,
// with the reason in `error`, for an option the framework does not know or a
// bad value. Tests, benchmarks and tools that build the environment
// themselves pass their options here.
iObjectRegistry* CreateEnvironment(int argc, const char* const argv[], std::string& error);
// Loads and registers plug-ins. The arguments are groups of (class id,
// interface name, interface id, interface version) ended by CS_REQUEST_END.
bool RequestPlugins(iObjectRegistry* reg, ...);
bool RequestPluginsV(iObjectRegistry* reg, va_list args);
// Opens the window (or off-screen surface) of the renderer.
bool OpenApplication(iObjectRegistry* reg);
void CloseApplication(iObjectRegistry* reg);
// Releases everything the environment holds.
void DestroyApplication(iObjectRegistry* reg);
}  // namespace csInitializer

#define CS_REQUEST_PLUGIN(ClassId, Interface) \
  ClassId, Interface::InterfaceName(), Interface::InterfaceID(), Interface::InterfaceVersion()
#define CS_REQUEST_END static_cast<const char*>(nullptr)

// The keys a game pad's controls stand for. A game whose keys the player
// binds sets them per screen: the arrows and its defaults in a menu, the
// bound keys in play.
struct csPadKeys {
  int south = 's', east = 'd', north = 'a', back = 'p';
  int up = CSKEY_UP, down = CSKEY_DOWN, left = CSKEY_LEFT, right = CSKEY_RIGHT;
};

class csApplicationFramework {
 public:
  csApplicationFramework();
  virtual ~csApplicationFramework();

  virtual bool OnInitialize(int argc, char* argv[]);
  virtual bool Application() = 0;
  virtual void OnExit();
  virtual void OnCommandLineHelp();

  // Runs the application: 0 after a normal end, 1 when the command line is
  // bad or OnInitialize fails, 2 when Application fails. A help request
  // prints the options and gives 0 without calling Application; a version
  // request prints the version and gives 0 before anything starts.
  int Main(int argc, char* argv[]);

  static void SetApplicationName(const char* name);
  static const char* GetApplicationName();
  // What --help, --version and the manual page say; the strings and the
  // controls must outlive the run.
  static void SetApplicationHelp(const csApplicationHelp& help);
  // Reports at error severity under the application name; returns false.
  static bool ReportError(const char* fmt, ...);
  static void ReportWarning(const char* fmt, ...);
  static void ReportInfo(const char* fmt, ...);

  // The key a game pad's start button stands for (Return at first): a game
  // sets it per screen, since start begins a game in a menu and leaves it in
  // a level. The rest of the pad is the arrows, "s", "d", "a" and "p" until
  // SetPadKeys says otherwise.
  static void SetPadStartKey(int rawCode);
  static void SetPadKeys(const csPadKeys& keys);

  // Called at the start of every frame of the run loop, before input is
  // processed: lets tests drive the real program frame by frame. Set before
  // Main.
  void SetFrameHook(std::function<void(unsigned long frame)> hook) { frameHook = std::move(hook); }
  // Called whenever an image is presented (benchmarks time start-up with it).
  void SetPresentHook(std::function<void()> hook) { presentHook = std::move(hook); }

 protected:
  // Runs frames until the quit event is processed or the frame limit is hit.
  void Run();

  static iObjectRegistry* object_reg;

 private:
  std::function<void(unsigned long)> frameHook;
  std::function<void()> presentHook;
};

// Turns queue events into virtual calls. The game's application class
// derives from it and overrides what it handles.
class csBaseEventHandler {
 public:
  csBaseEventHandler();
  virtual ~csBaseEventHandler();
  csBaseEventHandler(const csBaseEventHandler&) = delete;
  csBaseEventHandler& operator=(const csBaseEventHandler&) = delete;

  void Initialize(iObjectRegistry* reg);
  // Listens to `name` (the empty name's id: every event). False when there
  // is no event queue.
  bool RegisterQueue(iObjectRegistry* reg, csEventID name);

 protected:
  virtual bool OnKeyboard(iEvent& event);
  virtual bool OnMouseDown(iEvent& event);
  // Every other event the handler listens to (broadcasts such as
  // csevents::kInputDevice).
  virtual bool OnUnhandledEvent(iEvent& event);
  virtual void PreProcessFrame();
  virtual void FinishFrame();

 private:
  class Listener;
  bool Dispatch(iEvent& event);
  iObjectRegistry* registry = nullptr;
  Listener* listener = nullptr;  // owned reference
  csEventID keyDown = 0, keyUp = 0, mouseDown = 0, framePre = 0, frameFinish = 0;
};

// One frame of the run loop: the virtual clock advances, the script's input
// for the frame and window input reach the queue, posted events are
// delivered, then the phases of the frame (pre, logic, 3D, 2D, finish) are
// broadcast in order. The run loop, tests and benchmarks all run their
// frames through this. Made once for an environment.
struct iInputGate;
class csFrameworkRun;
namespace kelvox::app {
class WindowInput;
}
class csFrameRunner {
 public:
  // Where one frame's time went, in seconds: the game's code (pre and
  // logic), the 3D scene, and 2D drawing with presenting.
  struct PhaseTimes {
    double game = 0, scene = 0, draw = 0;
  };

  explicit csFrameRunner(iObjectRegistry* reg);
  ~csFrameRunner();
  // False when the environment has no event queue, clock or input gate.
  bool IsValid() const { return queue && clock && gate; }
  // Runs frame number `frame` (the run loop counts from 1). False, with no
  // phase run, once a quit has been requested. With `draw` false (a window
  // nobody sees) the game's code runs but the 3D, 2D and finish phases do
  // not. `times`, when given, gets where the frame's time went.
  bool RunFrame(unsigned long frame, bool draw = true, PhaseTimes* times = nullptr);
  // Called after the 2D phase and before the frame is presented: the
  // framework's own overlay draws there, on top of the game's 2D.
  void SetAfter2D(std::function<void()> fn) { after2D = std::move(fn); }

 private:
  enum Phase { kPre, kLogic, k3D, k2D, kFinish, kPhaseCount };
  void Dispatch(int phase);

  iObjectRegistry* reg;
  csRef<iEventQueue> queue;
  csRef<iVirtualClock> clock;
  iInputGate* gate;     // the environment's
  csFrameworkRun* run;  // the environment's; null without Main
  std::unique_ptr<kelvox::app::WindowInput> windowInput;
  csEventID phases[kPhaseCount];
  std::function<void()> after2D;
};
