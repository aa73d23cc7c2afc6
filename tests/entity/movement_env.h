// The collide world of the engine tests with the entity layer on top: the
// physical layer, the movement and mesh property classes, the game's data
// at /this, and frames run as the run loop runs them.
#pragma once

#include <string>
#include <vector>

#include "engine/api/event.h"
#include "engine/api/image.h"
#include "engine/api/reporter.h"
#include "engine/api/vfs.h"
#include "engine/collide_world.h"
#include "entity/api/init.h"
#include "entity/api/pc/actormove.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pl.h"
#include "support/frame_steps.h"

class MovementEnv : public CollideWorld {
 public:
  static constexpr const char* kFactories[] = {
      "cel.pcfactory.mesh",          "cel.pcfactory.linmove", "cel.pcfactory.actormove",
      "cel.pcfactory.defaultcamera", "cel.pcfactory.solid",   "cel.pcfactory.colldet"};

  explicit MovementEnv(unsigned fixedStepMs = 16) : CollideWorld(fixedStepMs), stepMs(fixedStepMs) {
    bool ok = celInitializer::RequestPlugins(
        reg, CS_REQUEST_PLUGIN("crystalspace.kernel.vfs", iVFS),
        CS_REQUEST_PLUGIN("crystalspace.graphic.image.io.multiplexer", iImageIO),
        CS_REQUEST_PLUGIN("crystalspace.utilities.reporter", iReporter),
        CS_REQUEST_PLUGIN("cel.physicallayer", iCelPlLayer), CS_REQUEST_END);
    EXPECT_TRUE(ok);
    pl = csQueryRegistry<iCelPlLayer>(reg);
    for (const char* id : kFactories) EXPECT_TRUE(pl->LoadPropertyClassFactory(id)) << id;
    queue = csQueryRegistry<iEventQueue>(reg);
    vfs = csQueryRegistry<iVFS>(reg);
    reporter = csQueryRegistry<iReporter>(reg);
    errors.AttachNew(csPtr<ErrorLog>(new ErrorLog));
    reporter->AddListener(errors);
  }

  ~MovementEnv() {
    reporter->RemoveListener(errors);
    pl->RemoveEntities();
    pl = nullptr;
    queue = nullptr;
    vfs = nullptr;
    reporter = nullptr;
  }

  // An entity with the named property classes.
  template <class... Names>
  csRef<iCelEntity> Entity(const char* name, Names... classes) {
    return csRef<iCelEntity>(
        pl->CreateEntity(name, nullptr, nullptr, classes..., static_cast<const char*>(nullptr)));
  }

  // Runs one frame as the run loop does.
  void Frame() { RunOneFrame(reg); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Enough frames for `seconds` of game time.
  void Run(float seconds) {
    Frames(static_cast<int>(std::ceil(seconds * 1000.0f / static_cast<float>(StepMs()))));
  }
  unsigned StepMs() const { return stepMs; }

  // Error reports that mention `needle`.
  class ErrorLog : public scfImplementation<ErrorLog, iReporterListener> {
   public:
    void Report(int severity, const char*, const char* text) override {
      if (severity <= CS_REPORTER_SEVERITY_ERROR) texts.emplace_back(text ? text : "");
    }
    int Count(const std::string& needle) const {
      int n = 0;
      for (const std::string& t : texts) n += t.find(needle) != std::string::npos;
      return n;
    }
    std::vector<std::string> texts;
  };

  const unsigned stepMs;
  csRef<iCelPlLayer> pl;
  csRef<iEventQueue> queue;
  csRef<iVFS> vfs;
  csRef<iReporter> reporter;
  csRef<ErrorLog> errors;
};

template <class T>
csRef<T> Pc(iCelEntity* entity) {
  return csRef<T>(celQueryPropertyClassEntity<T>(entity));
}
