// A headless environment with the physical layer and every property class
// factory, without the game: for tests of the entity layer and behaviours.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/api/appframework.h"
#include "engine/api/clock.h"
#include "engine/api/event.h"
#include "engine/api/graphics.h"
#include "engine/api/vfs.h"
#include "entity/api/init.h"
#include "entity/api/pl.h"
#include "support/frame_steps.h"

// The constructor takes the registry, plugins, factories and cached references in that order,
// since each step needs the one before; the destructor lets go of them before the registry. A test
// drives time itself through Frame() and input through Key().
class EntityEnvironment {
 public:
  // The constructor loads each of these, so a test can use their property classes without loading
  // anything. A factory missing here has to be loaded by the test through `pl`.
  static constexpr const char* kFactories[] = {
      "cel.pcfactory.zonemanager",    "cel.pcfactory.solid",     "cel.pcfactory.colldet",
      "cel.pcfactory.defaultcamera",  "cel.pcfactory.mesh",      "cel.pcfactory.linmove",
      "cel.pcfactory.pccommandinput", "cel.pcfactory.actormove", "cel.pcfactory.properties",
      "cel.pcfactory.timer",          "cel.pcfactory.spawn",     "cel.pcfactory.region",
      "cel.pcfactory.tooltip",        "cel.pcfactory.billboard"};

  // `mode` ("WxH") sizes the canvas; null keeps its default. `video` names
  // the driver; a test that draws for real ("offscreen") opens it itself.
  explicit EntityEnvironment(unsigned fixedStepMs = 16, const char* mode = nullptr,
                             const char* video = "null") {
    std::vector<std::string> args = {"tests", std::string("--video=") + video,
                                     "--data-dir=" KELVOX_DATA_DIR,
                                     "--fixed-step=" + std::to_string(fixedStepMs)};
    if (mode) args.push_back(std::string("--mode=") + mode);
    // These pointers point into the strings of `args`, so `args` must be complete by now: a later
    // push_back could move the strings and leave the pointers dangling.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    // Counted before the null is appended, so argc is 4, or 5 with a mode, and argv[argc] is null
    // as in main().
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    std::string error;
    reg = csInitializer::CreateEnvironment(argc, argv.data(), error);
    EXPECT_NE(reg, nullptr) << error;
    bool ok = celInitializer::RequestPlugins(
        reg, CS_REQUEST_PLUGIN("crystalspace.kernel.vfs", iVFS),
        CS_REQUEST_PLUGIN("crystalspace.graphics3d.opengl", iGraphics3D),
        CS_REQUEST_PLUGIN("crystalspace.font.server.default", iFontServer),
        CS_REQUEST_PLUGIN("cel.physicallayer", iCelPlLayer), CS_REQUEST_END);
    EXPECT_TRUE(ok);
    pl = csQueryRegistry<iCelPlLayer>(reg);
    for (const char* id : kFactories) EXPECT_TRUE(pl->LoadPropertyClassFactory(id)) << id;
    queue = csQueryRegistry<iEventQueue>(reg);
    clock = csQueryRegistry<iVirtualClock>(reg);
  }

  ~EntityEnvironment() {
    // Entities go while the layer and registry still exist. The references are then cleared by
    // hand because members are destroyed only after this body, which would be after
    // DestroyApplication.
    pl->RemoveEntities();
    pl = nullptr;
    queue = nullptr;
    clock = nullptr;
    csInitializer::DestroyApplication(reg);
  }

  // Runs one frame as the run loop does.
  void Frame() { RunOneFrame(reg); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // Sends one edge of a key press, so a full press takes two calls. The event is dispatched here
  // and now, not in the next Frame().
  void Key(int code, bool down) {
    iEvent ev;
    ev.Name =
        csEventNameRegistry::GetID(reg, down ? csevents::kKeyboardDown : csevents::kKeyboardUp);
    ev.keyEventType = down ? csKeyEventTypeDown : csKeyEventTypeUp;
    ev.rawCode = ev.cookedCode = code;
    queue->Dispatch(ev);
  }

  iObjectRegistry* reg = nullptr;
  csRef<iCelPlLayer> pl;
  csRef<iEventQueue> queue;
  csRef<iVirtualClock> clock;
};

// A behaviour that records the messages it receives and can run an action
// on one of them.
class RecordingBehaviour : public scfImplementation<RecordingBehaviour, iCelBehaviour> {
 public:
  const char* GetName() const override { return "recorder"; }
  iCelBlLayer* GetBehaviourLayer() const override { return nullptr; }
  bool SendMessage(const char* msg, iCelPropertyClass*, celData&, iCelParameterBlock*,
                   ...) override {
    // The variadic arguments are ignored; both forms of sending end in Record(), so a test sees
    // the message either way.
    return Record(msg);
  }
  bool SendMessageV(const char* msg, iCelPropertyClass*, celData&, iCelParameterBlock*,
                    va_list) override {
    return Record(msg);
  }
  void* GetInternalObject() override { return nullptr; }

  int Count(const std::string& msg) const {
    return static_cast<int>(std::count(messages.begin(), messages.end(), msg));
  }

  // Stores the message before calling `onMessage`, so a callback that asks Count() finds the
  // current message included. An unset callback is skipped.
  bool Record(const char* msg) {
    messages.emplace_back(msg);
    if (onMessage) onMessage(messages.back());
    return true;
  }

  std::vector<std::string> messages;
  std::function<void(const std::string&)> onMessage;
};
