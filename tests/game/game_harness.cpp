/*
 * Runs the whole application inside the test process and returns its exit status, output and frame
 * count. RunGame builds an argument list, starts MainApp and calls the test's callback from the
 * frame hook. The callback acts through the access object: key events go into the application's
 * event queue, messages go straight to a named entity. When the callback returns false, a quit
 * event is broadcast and the callback is not called again.
 */
#include "game_harness.h"

#include <cstdio>

#include "support/no_player_settings.h"

void MainAppTestAccess::Key(int code, bool down) const {
  csRef<iEventQueue> queue(csQueryRegistry<iEventQueue>(Registry()));
  iEvent ev;
  ev.Name = csEventNameRegistry::GetID(Registry(),
                                       down ? csevents::kKeyboardDown : csevents::kKeyboardUp);
  ev.keyEventType = down ? csKeyEventTypeDown : csKeyEventTypeUp;
  ev.rawCode = ev.cookedCode = code;
  queue->Post(ev);
}

bool MainAppTestAccess::Send(const char* entityName, const char* message) const {
  return celSendMessage(PhysicalLayer(), PhysicalLayer()->FindEntity(entityName), message, nullptr);
}

long MainAppTestAccess::Property(iCelEntity* entity, const char* name, long missing) const {
  csRef<iPcProperties> properties(celQueryPropertyClassEntity<iPcProperties>(entity));
  if (!properties) return missing;
  size_t index = properties->GetPropertyIndex(name);
  return index == csArrayItemNotFound ? missing : properties->GetPropertyLong(index);
}

GameRunResult RunGame(std::function<bool(MainAppTestAccess&, unsigned long)> onFrame,
                      std::vector<std::string> extraArgs, unsigned long maxFrames) {
  UseEmptyConfigFolder();
  std::vector<std::string> args = {"kelvox", "--video=null", "--fixed-step=16",
                                   "--data-dir=" KELVOX_DATA_DIR,
                                   "--frames=" + std::to_string(maxFrames)};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // These pointers refer to the strings in `args`, so `args` must not change from here on. The
  // closing null follows the argv convention and is left out of the count passed to Main.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  GameRunResult result;
  testing::internal::CaptureStdout();
  {
    MainApp app;
    MainAppTestAccess access(app);
    bool stopped = false;
    app.SetFrameHook([&](unsigned long frame) {
      result.frames = frame;
      // Frames between the quit event and the end of Main still raise `frames`, but `stopped`
      // keeps them from broadcasting again.
      if (stopped || !onFrame || onFrame(access, frame)) return;
      stopped = true;
      csRef<iEventQueue> queue(csQueryRegistry<iEventQueue>(access.Registry()));
      queue->GetEventOutlet()->Broadcast(
          csEventNameRegistry::GetID(access.Registry(), csevents::kQuit));
    });
    result.exitStatus = app.Main(static_cast<int>(args.size()), argv.data());
  }
  // Read after the block has destroyed the application, so anything printed while it shuts down is
  // included.
  result.output = testing::internal::GetCapturedStdout();
  // Failures inside the frame hook were printed into the captured output.
  if (testing::Test::HasFailure()) std::fputs(result.output.c_str(), stderr);
  csPluginCatalogue::RestoreAll();
  return result;
}

int CountOf(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size()))
    ++n;
  return n;
}
