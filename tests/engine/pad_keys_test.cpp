// A game pad read as the keyboard: which key presses and releases each
// sequence of pad controls makes.
#include "engine/app/pad_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/api/event.h"
#include "engine/api/keys.h"

namespace {

using kelvox::app::PadAxis;
using kelvox::app::PadButton;
using kelvox::app::PadKeys;

// One step: a button (down or up), a stick position, or the pad unplugged.
struct Step {
  // Down and Up read button, Stick reads axis and value, and StartIs reads key. Unplug and Rebound
  // read no other field, so what a step leaves at its default has no effect.
  enum Kind { Down, Up, Stick, Unplug, StartIs, Rebound } kind;
  PadButton button = PadButton::South;
  PadAxis axis = PadAxis::LeftX;
  // Sticks are tested from -1 to 1, with negative LeftY giving up and negative LeftX giving left.
  // One case goes outside that on purpose, with 7 and NaN.
  float value = 0;
  int key = 0;
};

// These helpers fill Step by position, so reordering its fields would change what they mean.
// StartIs has to spell out three fillers to reach key.
Step Down(PadButton b) { return {Step::Down, b}; }
Step Up(PadButton b) { return {Step::Up, b}; }
Step Stick(PadAxis a, float v) { return {Step::Stick, PadButton::South, a, v}; }
Step Unplug() { return {Step::Unplug}; }
Step StartIs(int key) { return {Step::StartIs, PadButton::South, PadAxis::LeftX, 0, key}; }
// The player's keys: fire on Space, forward on W, pause on O.
Step Rebound() { return {Step::Rebound}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
  // Compared as one exact string, so order and single spaces count. It doesn't show which step
  // made a word.
  const char* keys;  // "+name" pressed, "-name" released, in order
};

// Each call starts with a new PadKeys, so no held key or binding carries over from one case to the
// next.
std::string Play(const std::vector<Step>& steps) {
  PadKeys pad;
  std::string out;
  PadKeys::KeySink sink = [&out](int key, bool down) {
    // The space goes before every word except the first, so a press and release of s reads "+s -s"
    // with nothing trailing.
    out += (out.empty() ? "" : " ") + std::string(down ? "+" : "-") + csKeyNameFromCode(key);
  };
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Down:
      case Step::Up:
        pad.Button(s.button, s.kind == Step::Down, sink);
        break;
      case Step::Stick:
        pad.Axis(s.axis, s.value, sink);
        break;
      case Step::Unplug:
        // Takes the sink because letting go must be reported as releases of the held keys.
        pad.ReleaseAll(sink);
        break;
      case Step::StartIs:
        pad.SetStartKey(s.key);
        break;
      case Step::Rebound: {
        // Only three bindings are replaced and the rest keep their defaults, which is why East
        // still gives "+d -d" after a Rebound.
        csPadKeys keys;
        keys.south = CSKEY_SPACE;
        keys.up = 'w';
        keys.back = 'o';
        pad.SetKeys(keys);
        break;
      }
    }
  }
  return out;
}

class PadKeysTest : public testing::TestWithParam<Case> {};

TEST_P(PadKeysTest, MakesTheKeysOfTheGame) { EXPECT_EQ(Play(GetParam().steps), GetParam().keys); }

// Where several controls or positions lead to one key, the string must hold a single press and
// release: LeftY at -0.3, -0.6, -0.4, -0.2 gives just "+up -up", and so does the stick with the
// D-pad. NaN after 7 counts as letting go, giving "+right -right". Start pressed as return is
// released as return even if its key became escape in between. Unplugging releases s, left, down,
// not in the order pressed, and a second Unplug adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PadKeysTest,
    testing::Values(Case{"FaceButtons",
                         {Down(PadButton::South), Up(PadButton::South), Down(PadButton::East),
                          Down(PadButton::North), Up(PadButton::North), Up(PadButton::East)},
                         "+s -s +d +a -a -d"},
                    Case{"UnusedButtonsAndRepeatsDoNothing",
                         {Down(PadButton::West), Down(PadButton::South), Down(PadButton::South),
                          Up(PadButton::West)},
                         "+s"},
                    Case{"BackPauses", {Down(PadButton::Back), Up(PadButton::Back)}, "+p -p"},
                    Case{"StartIsReturnUntilTheGameSaysOtherwise",
                         {Down(PadButton::Start), Up(PadButton::Start), StartIs(CSKEY_ESC),
                          Down(PadButton::Start), Up(PadButton::Start)},
                         "+return -return +escape -escape"},
                    Case{"StartReleasesTheKeyItPressed",
                         {Down(PadButton::Start), StartIs(CSKEY_ESC), Up(PadButton::Start)},
                         "+return -return"},
                    Case{"StickPastHalfwayPressesAndBackReleases",
                         {Stick(PadAxis::LeftY, -0.3f), Stick(PadAxis::LeftY, -0.6f),
                          Stick(PadAxis::LeftY, -0.4f), Stick(PadAxis::LeftY, -0.2f),
                          Stick(PadAxis::LeftX, 1.0f), Stick(PadAxis::LeftX, 0.0f)},
                         "+up -up +right -right"},
                    Case{"StickAcrossReleasesOneWayBeforeTheOther",
                         {Stick(PadAxis::LeftX, -0.9f), Stick(PadAxis::LeftX, 0.9f),
                          Stick(PadAxis::LeftY, 0.8f), Stick(PadAxis::LeftY, -0.8f)},
                         "+left -left +right +down -down +up"},
                    Case{"StickAndDpadShareTheirKey",
                         {Stick(PadAxis::LeftY, -1.0f), Down(PadButton::DpadUp),
                          Stick(PadAxis::LeftY, 0.0f), Up(PadButton::DpadUp)},
                         "+up -up"},
                    Case{"OutOfRangeAndNotANumber",
                         {Stick(PadAxis::LeftX, 7.0f), Stick(PadAxis::LeftX, std::nanf(""))},
                         "+right -right"},
                    Case{"FollowsTheKeysThePlayerBound",
                         {Rebound(), Down(PadButton::South), Up(PadButton::South),
                          Stick(PadAxis::LeftY, -1.0f), Stick(PadAxis::LeftY, 0.0f),
                          Down(PadButton::Back), Up(PadButton::Back), Down(PadButton::East),
                          Up(PadButton::East)},
                         "+space -space +w -w +o -o +d -d"},
                    Case{"UnpluggedLetsGoOfEverything",
                         {Down(PadButton::DpadLeft), Stick(PadAxis::LeftY, 1.0f),
                          Down(PadButton::South), Unplug(), Unplug()},
                         "+left +down +s -s -left -down"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Lookups report success by their return value and put the match in the second argument, which is
// checked only after a success. The enumerator's own spelling "South" is refused, and so is
// "righty", although SDL has an axis of that name.
TEST(PadNamesTest, ButtonsAndAxesByName) {
  PadButton button;
  EXPECT_TRUE(kelvox::app::PadButtonFromName("dpright", button));
  EXPECT_EQ(button, PadButton::DpadRight);
  EXPECT_FALSE(kelvox::app::PadButtonFromName("South", button));
  PadAxis axis;
  EXPECT_TRUE(kelvox::app::PadAxisFromName("lefty", axis));
  EXPECT_EQ(axis, PadAxis::LeftY);
  EXPECT_FALSE(kelvox::app::PadAxisFromName("righty", axis));
}

}  // namespace
