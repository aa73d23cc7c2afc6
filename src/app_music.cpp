// The level's background music.
#include "src/app.h"

namespace {
constexpr const char* kMusicFile = "/this/music/mesonbinder - worldrival - 03 - frost spill.ogg";
constexpr const char* kMusicName = "music";
constexpr float kMusicVolume = 0.25f;
}  // namespace

// A missing renderer, file or source ends the method early but still returns true, so lack of
// music never counts as a failed start.
bool MainApp::CreateMusic() {
  soundRenderer = csQueryRegistry<iSndSysRenderer>(object_reg);
  if (!soundRenderer) return true;
  musicWrapper = loader->LoadSoundWrapper(kMusicName, kMusicFile, CS_SND3D_DISABLE);
  if (!musicWrapper) return true;
  musicSource = soundRenderer->CreateSource(musicWrapper->GetStream());
  if (!musicSource) return true;
  musicSource->SetVolume(kMusicVolume);
  musicWrapper->GetStream()->SetLoopState(CS_SNDSYS_STREAM_LOOP);
  musicWrapper->GetStream()->Unpause();
  return true;
}

// Handles whatever CreateMusic managed to set up, and a second call returns at the null renderer.
// The stream pointer is borrowed from the wrapper, so the wrapper is released last.
void MainApp::StopMusic() {
  if (!soundRenderer) return;
  if (musicWrapper) {
    iSndSysStream* stream = musicWrapper->GetStream();
    stream->Pause();
    if (musicSource) soundRenderer->RemoveSource(musicSource);
    soundRenderer->RemoveStream(stream);
  }
  musicSource = nullptr;
  soundRenderer = nullptr;
  musicWrapper = nullptr;
}
