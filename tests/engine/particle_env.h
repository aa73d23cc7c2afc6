// A headless engine for the particle tests, made as the game makes it: the
// null video driver, a fixed-step clock and frames run phase by phase (the
// engine steps its particle meshes in them), the game's data at /this and
// a scratch data set at /test, and a reporter whose reports are kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/appframework.h"
#include "engine/api/graphics.h"
#include "engine/api/particles.h"
#include "support/frame_steps.h"
#include "tests/engine/cal3d_env.h"
#include "tests/engine/loader_env.h"

// A particle file of one system "fx", with `attributes` on <system> and
// `body` inside it.
inline std::string OneSystem(const std::string& attributes, const std::string& body) {
  return "<particles>\n  <system name=\"fx\" " + attributes + ">\n" + body +
         "  </system>\n</particles>\n";
}

class ParticleEnv {
 public:
  static constexpr unsigned kStepMs = 16;

  ParticleEnv() {
    const std::string fixedStep = "--fixed-step=" + std::to_string(kStepMs);
    const char* argv[] = {"tests", "--video=null", "--data-dir=" KELVOX_DATA_DIR, fixedStep.c_str(),
                          nullptr};
    std::string error;
    reg = csInitializer::CreateEnvironment(4, argv, error);
    EXPECT_NE(reg, nullptr) << error;
    bool ok = csInitializer::RequestPlugins(
        reg, CS_REQUEST_PLUGIN("crystalspace.kernel.vfs", iVFS),
        CS_REQUEST_PLUGIN("crystalspace.graphic.image.io.multiplexer", iImageIO),
        CS_REQUEST_PLUGIN("crystalspace.utilities.reporter", iReporter),
        CS_REQUEST_PLUGIN("crystalspace.graphics3d.opengl", iGraphics3D),
        CS_REQUEST_PLUGIN("crystalspace.engine.3d", iEngine), CS_REQUEST_END);
    EXPECT_TRUE(ok);
    vfs = csQueryRegistry<iVFS>(reg);
    engine = csQueryRegistry<iEngine>(reg);
    clock = csQueryRegistry<iVirtualClock>(reg);
    queue = csQueryRegistry<iEventQueue>(reg);
    reporter = csQueryRegistry<iReporter>(reg);
    reports.AttachNew(csPtr<ReportRecorder>(new ReportRecorder));
    reporter->AddListener(reports);
    EXPECT_TRUE(vfs->Mount("/test", data.Dir().c_str()));
    sector = engine->CreateSector("Scene");
  }

  ~ParticleEnv() {
    reporter->RemoveListener(reports);
    vfs = nullptr;
    engine = nullptr;
    clock = nullptr;
    queue = nullptr;
    reporter = nullptr;
    csInitializer::DestroyApplication(reg);
  }

  // Writes `text` as /test/`name`.
  void Write(const std::string& name, const std::string& text) { data.Write(name, text); }

  csRef<iParticleFile> Load(const std::string& path) {
    return csRef<iParticleFile>(csLoadParticleFile(reg, path.c_str()));
  }

  // A mesh of a new system from `factory`, at `pos` in the sector.
  csRef<iMeshWrapper> Place(iParticleSystemFactory* factory, const csVector3& pos = {}) {
    csRef<iMeshObject> object(factory->NewInstance());
    return csRef<iMeshWrapper>(engine->CreateMeshWrapper(object, "fx", sector, pos));
  }

  void Frame() { RunOneFrame(reg); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // Reports of that severity whose text holds every one of `needles`.
  int Errors(const std::vector<std::string>& needles) const {
    return Count(CS_REPORTER_SEVERITY_ERROR, needles);
  }
  int Warnings(const std::vector<std::string>& needles) const {
    return Count(CS_REPORTER_SEVERITY_WARNING, needles);
  }
  int Count(int severity, const std::vector<std::string>& needles) const {
    int n = 0;
    for (const ReportRecorder::Entry& e : reports->entries) {
      bool all = e.severity == severity;
      for (const std::string& needle : needles)
        all = all && e.text.find(needle) != std::string::npos;
      n += all;
    }
    return n;
  }
  std::string AllReports() const {
    std::string all;
    for (const ReportRecorder::Entry& e : reports->entries) all += e.text + "\n";
    return all;
  }

  TempDataSet data;
  iObjectRegistry* reg = nullptr;
  csRef<iVFS> vfs;
  csRef<iEngine> engine;
  csRef<iVirtualClock> clock;
  csRef<iEventQueue> queue;
  csRef<iReporter> reporter;
  csRef<ReportRecorder> reports;
  iSector* sector = nullptr;
};

inline csRef<iParticleSystemState> Particles(iMeshWrapper* mesh) {
  return csRef<iParticleSystemState>(
      scfQueryInterface<iParticleSystemState>(mesh->GetMeshObject()));
}

inline std::vector<csVector3> Positions(iParticleSystemState* state) {
  std::vector<csVector3> out;
  for (size_t i = 0; i < state->GetParticleCount(); ++i)
    out.push_back(state->GetParticlePosition(i));
  return out;
}
