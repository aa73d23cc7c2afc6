// The entity environment with a world around it: the engine, the map
// loader, the image reader, the XML behaviour layer and a reporter whose
// messages the test can read; plus a scratch directory mounted at /test for
// the maps and pictures a test writes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/api/collide.h"
#include "engine/api/image.h"
#include "engine/api/loader.h"
#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "support/entity_env.h"

// Keeps every report for the test to look at.
class ReportLog : public scfImplementation<ReportLog, iReporterListener> {
 public:
  struct Entry {
    int severity;
    std::string msgId;
    std::string text;
  };
  void Report(int severity, const char* msgId, const char* text) override {
    entries.push_back({severity, msgId ? msgId : "", text ? text : ""});
  }
  // How many reports at error or warning severity contain `needle`.
  int Count(const std::string& needle) const {
    int n = 0;
    for (const Entry& e : entries)
      if (e.severity <= CS_REPORTER_SEVERITY_WARNING && e.text.find(needle) != std::string::npos)
        ++n;
    return n;
  }
  int Problems() const { return Count(""); }
  std::string All() const {
    std::string all;
    for (const Entry& e : entries) all += e.msgId + ": " + e.text + "\n";
    return all;
  }
  std::vector<Entry> entries;
};

class WorldEnvironment : public EntityEnvironment {
 public:
  static constexpr const char* kMount = "/test";

  explicit WorldEnvironment(const char* mode = nullptr, const char* video = "null")
      : EntityEnvironment(16, mode, video) {
    static int made = 0;
    dir = std::filesystem::temp_directory_path() /
          ("kelvox_world_" + std::to_string(getpid()) + "_" + std::to_string(made++));
    std::filesystem::create_directories(dir);

    reporter = Load<iReporter>("crystalspace.utilities.reporter");
    if (reporter) reporter->AddListener(log);
    imageIO = Load<iImageIO>("crystalspace.graphic.image.io.multiplexer");
    engine = Load<iEngine>("crystalspace.engine.3d");
    loader = Load<iLoader>("crystalspace.level.loader");
    collide = Load<iCollideSystem>("crystalspace.collisiondetection.opcode");
    vfs = csQueryRegistry<iVFS>(reg);
    EXPECT_TRUE(vfs && vfs->Mount(kMount, (dir.string() + "/").c_str()));

    xml = csLoadPlugin<iCelBlLayer>(reg, "cel.behaviourlayer.xml");
    EXPECT_TRUE(xml);
    reg->Register(xml, "blxml");
    pl->RegisterBehaviourLayer(xml);
  }

  ~WorldEnvironment() {
    pl->RemoveEntities();
    if (reporter) reporter->RemoveListener(log);
    xml = nullptr;
    collide = nullptr;
    loader = nullptr;
    engine = nullptr;
    imageIO = nullptr;
    reporter = nullptr;
    vfs = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // Writes `text` to the scratch file `name`; its VFS path is /test/name.
  std::string Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << text;
    return std::string(kMount) + "/" + name;
  }

  template <class T>
  csRef<T> Load(const char* classId) {
    csRef<T> plugin(csLoadPlugin<T>(reg, classId));
    EXPECT_TRUE(plugin) << classId;
    if (plugin) reg->Register(plugin, T::InterfaceName());
    return plugin;
  }

  // Makes an entity with a behaviour that records its messages.
  csRef<iCelEntity> Recorder(const char* name, csRef<RecordingBehaviour>& behaviour) {
    csRef<iCelEntity> e(pl->CreateEntity(name, nullptr, nullptr, "pcproperties",
                                         static_cast<const char*>(nullptr)));
    behaviour.AttachNew(csPtr<RecordingBehaviour>(new RecordingBehaviour));
    e->SetBehaviour(behaviour);
    return e;
  }

  std::filesystem::path dir;
  csRef<ReportLog> log{csPtr<ReportLog>(new ReportLog)};
  csRef<iReporter> reporter;
  csRef<iImageIO> imageIO;
  csRef<iEngine> engine;
  csRef<iLoader> loader;
  csRef<iCollideSystem> collide;
  csRef<iVFS> vfs;
  csRef<iCelBlLayer> xml;
};
