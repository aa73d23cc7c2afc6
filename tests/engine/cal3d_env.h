// A headless engine for Cal3D sprite tests: VFS (the game's data at /this),
// image reader, engine, a fixed-step virtual clock, and a reporter whose
// reports the test can read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/appframework.h"
#include "engine/api/cal3d.h"
#include "engine/api/clock.h"
#include "engine/api/image.h"
#include "engine/api/reporter.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"

// Keeps a copy of every report it is sent, so a test can check afterwards what was reported.
// Cal3DEnv adds it to the reporter on construction and removes it on destruction.
class ReportRecorder : public scfImplementation<ReportRecorder, iReporterListener> {
 public:
  struct Entry {
    int severity;
    std::string msgId, text;
  };
  // A null id or text is stored as an empty string, because a std::string can't be built from a
  // null pointer.
  void Report(int severity, const char* msgId, const char* text) override {
    entries.push_back({severity, msgId ? msgId : "", text ? text : ""});
  }
  // Reports of `severity` whose text contains every one of `needles`.
  int Count(int severity, std::initializer_list<std::string> needles) const {
    int n = 0;
    for (const Entry& e : entries) {
      // Starts from the severity match and is narrowed by each needle, so with no needles every
      // report of that severity counts.
      bool all = e.severity == severity;
      for (const std::string& needle : needles)
        all = all && e.text.find(needle) != std::string::npos;
      n += all;
    }
    return n;
  }
  // In order of arrival and never cleared here, so counts cover everything since the listener was
  // added.
  std::vector<Entry> entries;
};

class Cal3DEnv {
 public:
  static constexpr unsigned kStepMs = 10;

  // Builds the environment in order: the registry first, then the plugins, then the references
  // queried from it, and last the recorder and the sector, which need the reporter and the engine.
  // The checks are EXPECT because the ASSERT forms return from the function, which a constructor
  // doesn't allow.
  Cal3DEnv() {
    // A named string, so the pointer taken from it into argv stays valid during the call below.
    const std::string fixedStep = "--fixed-step=" + std::to_string(kStepMs);
    const char* argv[] = {"tests", "--video=null", "--data-dir=" KELVOX_DATA_DIR, fixedStep.c_str(),
                          nullptr};
    std::string error;
    // The count of 4 leaves out the closing null pointer.
    reg = csInitializer::CreateEnvironment(4, argv, error);
    EXPECT_NE(reg, nullptr) << error;
    bool ok = csInitializer::RequestPlugins(
        reg, CS_REQUEST_PLUGIN("crystalspace.kernel.vfs", iVFS),
        CS_REQUEST_PLUGIN("crystalspace.graphic.image.io.multiplexer", iImageIO),
        CS_REQUEST_PLUGIN("crystalspace.engine.3d", iEngine),
        CS_REQUEST_PLUGIN("crystalspace.utilities.reporter", iReporter), CS_REQUEST_END);
    EXPECT_TRUE(ok);
    vfs = csQueryRegistry<iVFS>(reg);
    engine = csQueryRegistry<iEngine>(reg);
    clock = csQueryRegistry<iVirtualClock>(reg);
    reporter = csQueryRegistry<iReporter>(reg);
    reports.AttachNew(csPtr<ReportRecorder>(new ReportRecorder));
    reporter->AddListener(reports);
    sector = engine->CreateSector("Scene");
  }

  // Takes the recorder off while the reporter is still held, then drops the interface references
  // by hand: members are destroyed only after this body, which would be after DestroyApplication.
  ~Cal3DEnv() {
    reporter->RemoveListener(reports);
    vfs = nullptr;
    engine = nullptr;
    clock = nullptr;
    reporter = nullptr;
    csInitializer::DestroyApplication(reg);
  }

  csRef<iSpriteCal3DFactoryState> Load(const std::string& path) {
    return csRef<iSpriteCal3DFactoryState>(csLoadSpriteCal3DFactory(reg, path.c_str()));
  }

  // A mesh of a new sprite of `factory`, standing at `pos`.
  csRef<iMeshWrapper> Place(iSpriteCal3DFactoryState* factory, const csVector3& pos = {}) {
    csRef<iMeshObject> sprite(factory->NewInstance());
    return csRef<iMeshWrapper>(engine->CreateMeshWrapper(sprite, "sprite", sector, pos));
  }

  // One frame of the clock, and the sprite drawn as the renderer does.
  void DrawFrame(iMeshWrapper* mesh) {
    // The clock moves first, so the sprite is posed at the new time; each call is one step of
    // kStepMs, and 60 calls play 600 ms.
    clock->Advance();
    mesh->GetMeshObject()->NextFrame(clock->GetCurrentTicks(), mesh->GetMovable());
  }

  // A plain pointer, ended by DestroyApplication in the destructor.
  iObjectRegistry* reg = nullptr;
  csRef<iVFS> vfs;
  csRef<iEngine> engine;
  csRef<iVirtualClock> clock;
  csRef<iReporter> reporter;
  csRef<ReportRecorder> reports;
  iSector* sector = nullptr;
};

// The reference is invalid if the mesh's object doesn't offer the sprite interface.
inline csRef<iSpriteCal3DState> SpriteState(iMeshWrapper* mesh) {
  return csRef<iSpriteCal3DState>(scfQueryInterface<iSpriteCal3DState>(mesh->GetMeshObject()));
}

// Copies the names into strings in the state's own order, so the list can be compared after the
// animations change; it is empty when none is active.
inline std::vector<std::string> ActiveAnimations(iSpriteCal3DState* state) {
  std::vector<std::string> names;
  for (size_t i = 0; i < state->GetActiveAnimCount(); ++i)
    names.push_back(state->GetActiveAnimName(i));
  return names;
}
