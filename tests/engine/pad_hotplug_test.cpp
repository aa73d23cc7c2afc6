// A game pad plugged in while the game runs plays at once, and unplugging it
// lets go of what it held: an SDL virtual pad stands in for the hardware.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/api/appframework.h"
#include "engine/api/keys.h"
#include "engine/app/input_gate.h"
#include "engine/app/window_input.h"

namespace {

// Writes what reaches the queue: "+s", "-up", "pad", "keyboard".
class Recorder : public scfImplementation<Recorder, iEventHandler> {
 public:
  explicit Recorder(iObjectRegistry* reg)
      : device(csEventNameRegistry::GetID(reg, csevents::kInputDevice)),
        keyDown(csEventNameRegistry::GetID(reg, csevents::kKeyboardDown)) {}
  bool HandleEvent(iEvent& ev) override {
    std::string word = ev.Name == device
                           ? (ev.info ? "pad" : "keyboard")
                           : (ev.Name == keyDown ? "+" : "-") + csKeyNameFromCode(ev.rawCode);
    seen += (seen.empty() ? "" : " ") + word;
    return false;
  }
  csEventID device, keyDown;
  std::string seen;
};

class PadHotplugTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const char* argv[] = {"test", nullptr};
    std::string error;
    reg = csInitializer::CreateEnvironment(1, argv, error);
    ASSERT_NE(reg, nullptr) << error;
    queue = csQueryRegistry<iEventQueue>(reg);
    gate = csQueryRegistry<iInputGate>(reg);
    input = std::make_unique<kelvox::app::WindowInput>(reg);
    recorder.AttachNew(csPtr<Recorder>(new Recorder(reg)));
    for (const char* name :
         {csevents::kKeyboardDown, csevents::kKeyboardUp, csevents::kInputDevice})
      queue->RegisterListener(recorder, csEventNameRegistry::GetID(reg, name));
  }
  void TearDown() override {
    recorder = nullptr;
    input.reset();
    queue = nullptr;
    gate = nullptr;
    if (reg) csInitializer::DestroyApplication(reg);
    SDL_Quit();
  }
  void Pump() {
    input->Pump(gate);
    queue->Process();
  }

  iObjectRegistry* reg = nullptr;
  csRef<iEventQueue> queue;
  csRef<iInputGate> gate;
  std::unique_ptr<kelvox::app::WindowInput> input;
  csRef<Recorder> recorder;
};

TEST_F(PadHotplugTest, APadPluggedInPlaysAndUnpluggedLetsGo) {
  Pump();  // looks for pads
  ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));

  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 2;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_LEFTX) | (1u << SDL_CONTROLLER_AXIS_LEFTY);
  desc.button_mask = (1u << desc.nbuttons) - 1;  // buttons numbered as SDL names them
  desc.name = "test pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  Pump();  // plugged in
  ASSERT_TRUE(SDL_IsGameController(index)) << "SDL maps a virtual pad";

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  Pump();
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MIN);
  Pump();
  EXPECT_EQ(recorder->seen, "pad +s +up");

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  Pump();  // unplugged while fire and forward were held
  // SDL may let go of the controls itself before it reports the pad gone;
  // either way each held key is released once.
  const std::string after = recorder->seen.substr(std::string("pad +s +up").size());
  EXPECT_TRUE(after == " -s -up" || after == " -up -s") << recorder->seen;
}

}  // namespace
