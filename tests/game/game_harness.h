// Runs the real program's MainApp headless (null video, fixed steps) and
// lets a test act and look between frames.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/api/event.h"
#include "engine/api/plugin.h"
#include "entity/api/pc/properties.h"
#include "src/app.h"

// Reaches into MainApp for tests (MainApp names this class a friend).
class MainAppTestAccess {
 public:
  explicit MainAppTestAccess(MainApp& app) : app(app) {}
  iObjectRegistry* Registry() const { return MainApp::object_reg; }
  iCelPlLayer* PhysicalLayer() const { return app.physicalLayer; }
  iCelBlLayer* BehaviourLayer() const { return app.behaviourLayer; }
  iCelEntity* LevelEntity() const { return app.levelEntity; }
  iCelEntity* PlayerEntity() const { return app.playerEntity; }
  int32_t Status() const { return app.status; }
  iSndSysSource* MusicSource() const { return app.musicSource; }

  // Posts a key event; it is delivered before the next frame is processed.
  void Key(int code, bool down) const;
  // Sends a message to an entity's behaviour, as a map entity would.
  bool Send(const char* entityName, const char* message) const;
  // A long property of an entity; `missing` when the entity or property is absent.
  long Property(iCelEntity* entity, const char* name, long missing = -999) const;

 private:
  MainApp& app;
};

struct GameRunResult {
  int exitStatus = -1;
  std::string output;  // standard output of the whole run
  unsigned long frames = 0;
};

// Runs Main with the null driver and a fixed step. `onFrame` is called at
// the start of every run-loop frame (before input is processed); it may
// post events, inspect state and return false to stop the run.
GameRunResult RunGame(std::function<bool(MainAppTestAccess&, unsigned long)> onFrame,
                      std::vector<std::string> extraArgs = {}, unsigned long maxFrames = 600);

// Counts non-overlapping occurrences of `needle` in `text`.
int CountOf(const std::string& text, const std::string& needle);
