// "pcbillboard": where it lands on the canvas for each way of placing it,
// which clicks select it, the settings maps give it, and an entity that
// removes itself from its own click.
#include "entity/api/pc/billboard.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "entity/pc/billboard.h"
#include "tests/entity/zone_env.h"

namespace {

// Places, clicks and draws billboards in a test environment, sending mouse events through the
// event queue and reading back the dumped state or the messages that reached the entity's
// behaviour. The fixture makes one entity with a recording behaviour and a billboard; the
// table-driven suites run their cases on it. A billboard covers its left and top edges but not the
// pixel at left + width or top + height. Selecting takes a press and a release that both land on
// it, and the message is sent on the release.
constexpr int kCanvasWidth = 1024;  // the null driver's canvas
constexpr int kCanvasHeight = 768;

// The helpers make values of a definite type, because settings check it: "clickable" refuses the
// long 1 and "text" refuses the long 3, while "x" takes a long or a text.
celData Long(long v) {
  celData d;
  d.Set(v);
  return d;
}
celData Text(const char* v) {
  celData d;
  d.Set(v);
  return d;
}
celData Flag(bool v) {
  celData d;
  d.Set(v);
  return d;
}

class BillboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    entity = env.Recorder("button", behaviour);
    board = env.pl->CreatePropertyClass(entity, "pcbillboard");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use board without
    // checking it again.
    ASSERT_TRUE(board);
    billboard = scfQueryInterface<iPcBillboard>(board);
  }

  // A mouse event at a canvas pixel: button down, up, or the pointer moving.
  void Mouse(const char* name, int x, int y, int button = 1) {
    iEvent ev;
    ev.Name = csEventNameRegistry::GetID(env.reg, name);
    ev.mouseX = x;
    ev.mouseY = y;
    ev.mouseButton = button;
    // Callers look at the result straight after this, so they rely on the event having been
    // handled by the time Dispatch returns.
    env.queue->Dispatch(ev);
  }
  // A left click (or another button's): down and up at a canvas pixel.
  void Click(int x, int y, int button = 1) {
    Mouse(csevents::kMouseDown, x, y, button);
    Mouse(csevents::kMouseUp, x, y, button);
  }
  // Asks the concrete class, so this holds only while "pcbillboard" is made as a celPcBillboard.
  bool Hovered() { return dynamic_cast<celPcBillboard*>(board)->IsHovered(); }
  nlohmann::json Dump() {
    nlohmann::json out;
    board->DumpState(out);
    // The position here is worked out in canvas pixels, not repeated as it was set: "25%" for a
    // width of 200 comes out as 156.
    return out["billboard"];
  }
  // Goes through the named property, as a map's settings do. A failed ASSERT leaves only this
  // helper; the calling test is marked failed but runs on.
  void Set(const char* name, const celData& value) {
    ASSERT_TRUE(board->SetPropertyValue(name, value)) << name;
  }

  // Declared first, so it is destroyed last: the references below are released while the
  // environment still exists.
  WorldEnvironment env;
  csRef<RecordingBehaviour> behaviour;
  csRef<iCelEntity> entity;
  // A bare pointer that keeps nothing alive; it must not be used once the entity and its billboard
  // are gone.
  iCelPropertyClass* board = nullptr;
  csRef<iPcBillboard> billboard;
};

// One way of placing a 200x40 billboard and the top-left corner it gives.
struct Placing {
  const char* label;
  celData x, y;
  int left, top;
};

class BillboardPlacingTest : public BillboardTest, public ::testing::WithParamInterface<Placing> {};

TEST_P(BillboardPlacingTest, LandsWhereTheCanvasSizeSays) {
  const Placing& c = GetParam();
  Set("width", Long(200));
  Set("height", Long(40));
  Set("x", c.x);
  Set("y", c.y);
  nlohmann::json d = Dump();
  EXPECT_EQ(d["x"], c.left);
  EXPECT_EQ(d["y"], c.top);
  EXPECT_EQ(d["width"], 200);
  EXPECT_EQ(d["height"], 40);
}

// Centred gives (1024 - 200) / 2 = 412 and (768 - 40) / 2 = 364. A percentage places the middle of
// the billboard: 25% is 256 - 100 = 156 across, and 75% is 576 - 20 = 556 down. A negative number
// is the gap to the far edge: -20 gives 1024 - 200 - 20 = 804, and -10 gives 768 - 40 - 10 = 718.
INSTANTIATE_TEST_SUITE_P(
    Placings, BillboardPlacingTest,
    ::testing::Values(Placing{"Pixels", Long(100), Long(50), 100, 50},
                      Placing{"PixelsAsText", Text("100"), Text("50"), 100, 50},
                      Placing{"Centred", Text("center"), Text("centre"), (kCanvasWidth - 200) / 2,
                              (kCanvasHeight - 40) / 2},
                      Placing{"Percent", Text("25%"), Text("75%"), kCanvasWidth / 4 - 100,
                              kCanvasHeight * 3 / 4 - 20},
                      Placing{"FromTheFarEdges", Long(-20), Text("-10"), kCanvasWidth - 200 - 20,
                              kCanvasHeight - 40 - 10}),
    [](const ::testing::TestParamInfo<Placing>& info) { return info.param.label; });

// A click and whether it selects a billboard at (100, 50) sized 200x40.
struct ClickCase {
  const char* label;
  int x, y, button;
  bool selects;
};

class BillboardClickTest : public BillboardTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(BillboardClickTest, SelectsOnlyForALeftClickInside) {
  billboard->SetPosition(100, 50);
  billboard->SetSize(200, 40);
  const ClickCase& c = GetParam();
  Click(c.x, c.y, c.button);
  EXPECT_EQ(behaviour->Count("pcbillboard_select"), c.selects ? 1 : 0);
}

// The last pixel inside is (100 + 200 - 1, 50 + 40 - 1) = (299, 89); x = 300 and y = 90 are
// already outside.
INSTANTIATE_TEST_SUITE_P(Clicks, BillboardClickTest,
                         ::testing::Values(ClickCase{"Middle", 200, 70, 1, true},
                                           ClickCase{"TopLeftCorner", 100, 50, 1, true},
                                           ClickCase{"LastPixel", 299, 89, 1, true},
                                           ClickCase{"JustRight", 300, 70, 1, false},
                                           ClickCase{"JustBelow", 200, 90, 1, false},
                                           ClickCase{"JustLeft", 99, 70, 1, false},
                                           ClickCase{"JustAbove", 200, 49, 1, false},
                                           ClickCase{"RightButton", 200, 70, 3, false}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) {
                           return info.param.label;
                         });

// A press and release (with the pointer's way between them) on a billboard
// at (100, 50) sized 200x40: it acts on a release over it, and only when the
// press was on it too, as buttons do.
struct PressCase {
  const char* label;
  // Event names with their canvas pixels, sent in this order and with the left button.
  std::vector<std::pair<const char*, std::pair<int, int>>> events;
  bool selects;
};

class BillboardPressTest : public BillboardTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(BillboardPressTest, ActsOnAReleaseOverTheBillboardPressed) {
  billboard->SetPosition(100, 50);
  billboard->SetSize(200, 40);
  for (const auto& [name, at] : GetParam().events) {
    Mouse(name, at.first, at.second);
    // Expecting a count of 0 here works because each case has one press and it comes before any
    // release; a case that pressed again after selecting would need another check.
    if (std::string(name) == csevents::kMouseDown) {
      EXPECT_EQ(behaviour->Count("pcbillboard_select"), 0) << "nothing happens on the press";
    }
  }
  EXPECT_EQ(behaviour->Count("pcbillboard_select"), GetParam().selects ? 1 : 0);
}

constexpr const char* kDown = csevents::kMouseDown;
constexpr const char* kUp = csevents::kMouseUp;
constexpr const char* kMove = csevents::kMouseMove;

// The billboard spans x from 100 to 299, so 400 is off it. Leaving and coming back while pressed
// still selects, and in PressOnlyOnce the first release uses up the press, so the second one adds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Presses, BillboardPressTest,
    ::testing::Values(
        PressCase{"ReleasedElsewhereOnIt", {{kDown, {120, 60}}, {kUp, {280, 80}}}, true},
        PressCase{"ReleasedOutside", {{kDown, {120, 60}}, {kUp, {400, 60}}}, false},
        PressCase{"PressedOutside", {{kDown, {400, 60}}, {kUp, {120, 60}}}, false},
        PressCase{"DraggedOutAndBack",
                  {{kDown, {120, 60}}, {kMove, {400, 60}}, {kMove, {150, 60}}, {kUp, {150, 60}}},
                  true},
        PressCase{"PressOnlyOnce", {{kDown, {120, 60}}, {kUp, {120, 60}}, {kUp, {120, 60}}}, true}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return info.param.label; });

TEST_F(BillboardTest, ShowsWhenThePointerIsOverIt) {
  billboard->SetPosition(100, 50);
  billboard->SetSize(200, 40);
  EXPECT_FALSE(Hovered());
  Mouse(kMove, 150, 60);
  EXPECT_TRUE(Hovered());
  Mouse(kMove, 150, 200);
  EXPECT_FALSE(Hovered());
  billboard->SetClickable(false);
  // This is the pixel that counted as hovered above, so only the changed setting can make the
  // difference.
  Mouse(kMove, 150, 60);
  EXPECT_FALSE(Hovered()) << "a caption is no button";
}

TEST_F(BillboardTest, HiddenOrUnclickableBillboardsIgnoreClicks) {
  billboard->SetPosition(0, 0);
  billboard->SetSize(50, 50);
  billboard->Hide();
  Click(10, 10);
  // Shown again before it is made unclickable, so that each of the two clicks is refused for one
  // reason alone.
  billboard->Show();
  billboard->SetClickable(false);
  Click(10, 10);
  EXPECT_EQ(behaviour->Count("pcbillboard_select"), 0);
  Set("clickable", Flag(true));
  // The same pixel now selects, which shows that the two earlier clicks were refused for the
  // billboard's state and not for their place.
  Click(10, 10);
  EXPECT_EQ(behaviour->Count("pcbillboard_select"), 1);
  EXPECT_TRUE(Dump()["visible"]);
}

TEST_F(BillboardTest, AClickLandsOnOneBillboardOnly) {
  billboard->SetPosition(0, 0);
  billboard->SetSize(100, 100);
  csRef<RecordingBehaviour> other;
  csRef<iCelEntity> below = env.Recorder("below", other);
  csRef<iPcBillboard> second(
      scfQueryInterface<iPcBillboard>(env.pl->CreatePropertyClass(below, "pcbillboard")));
  second->SetPosition(50, 50);
  second->SetSize(100, 100);
  // Both billboards cover 50 to 99 in x and y, so (75, 75) lies on each. The sum below leaves open
  // which of them gets the click.
  Click(75, 75);
  EXPECT_EQ(behaviour->Count("pcbillboard_select") + other->Count("pcbillboard_select"), 1);
}

TEST_F(BillboardTest, WithoutASizeItFitsItsText) {
  Set("text", Text("NEW GAME"));
  Set("x", Text("center"));
  Set("y", Long(300));
  nlohmann::json d = Dump();
  EXPECT_EQ(d["text"], "NEW GAME");
  int width = d["width"], height = d["height"];
  EXPECT_GT(width, 100) << "eight bold letters and room around them";
  EXPECT_GT(height, 20);
  // Centring must use the width fitted to the text, since no width was set.
  EXPECT_EQ(d["x"], (kCanvasWidth - width) / 2);
  // The size was already worked out for the dump above, so a larger width now shows that it
  // follows later changes of the font.
  Set("fontsize", Long(24));
  EXPECT_GT(Dump()["width"].get<int>(), width) << "a larger font makes a larger button";
}

TEST_F(BillboardTest, AnImageGivesItsSizeWhenNoneIsSet) {
  std::vector<uint8_t> rgba(3 * 2 * 4, 200);
  // The file is written into the scratch folder and read back through its mounted name, /test.
  ASSERT_TRUE(env.imageIO->SavePNG((env.dir / "button.png").c_str(), rgba.data(), 3, 2));
  Set("image", Text("/test/button.png"));
  EXPECT_EQ(Dump()["width"], 3);
  EXPECT_EQ(Dump()["height"], 2);
  // Two kinds of failure, a file that is not there and one that is no picture; each must return
  // false and be logged once.
  EXPECT_FALSE(billboard->SetImage("/test/missing.png"));
  EXPECT_EQ(env.log->Count("billboard image '/test/missing.png'"), 1) << env.log->All();
  env.Write("notapicture.png", "hello");
  EXPECT_FALSE(billboard->SetImage("/test/notapicture.png"));
  EXPECT_EQ(env.log->Count("billboard image '/test/notapicture.png'"), 1) << env.log->All();
}

TEST_F(BillboardTest, AnEntityMayRemoveItselfFromItsOwnClick) {
  billboard->SetSize(50, 50);
  // The fixture's own reference would keep the billboard alive and the weak reference below valid,
  // so it is dropped first.
  billboard = nullptr;
  csWeakRef<iCelPropertyClass> watch(board);
  // Runs while the billboard is still handling the mouse release, so the entity goes away in the
  // middle of its own event.
  behaviour->onMessage = [&](const std::string&) { env.pl->RemoveEntity(entity); };
  Click(10, 10);
  EXPECT_EQ(behaviour->Count("pcbillboard_select"), 1);
  EXPECT_EQ(env.pl->FindEntity("button"), nullptr);
  // The entity is already out of the physical layer, but this reference still holds it and could
  // keep its billboard with it. From here on board must not be used.
  entity = nullptr;
  EXPECT_FALSE(watch.IsValid()) << "the billboard is gone once the click is over";
  // Neither another click nor drawing may reach the removed billboard. The recorder can still be
  // asked because the fixture holds its own reference to it.
  Click(10, 10);
  env.Frames(2);
  EXPECT_EQ(behaviour->Count("pcbillboard_select"), 1);
}

// Settings a map might get wrong.
struct BadSetting {
  const char* label;
  const char* name;
  celData value;
};

class BillboardBadSettingTest : public BillboardTest,
                                public ::testing::WithParamInterface<BadSetting> {};

TEST_P(BillboardBadSettingTest, IsRefused) {
  EXPECT_FALSE(board->SetPropertyValue(GetParam().name, GetParam().value));
}

// The huge width, 3000000000, is above the 32-bit limit of 2147483647 and must be refused, not
// wrapped round. Colours need exactly three components, so two or four fail, as does 300 in a
// colour. Values are not converted between types: the long 1 does not stand for true.
INSTANTIATE_TEST_SUITE_P(
    Settings, BillboardBadSettingTest,
    ::testing::Values(BadSetting{"WordForPlace", "x", Text("middle")},
                      BadSetting{"PercentOver100", "y", Text("120%")},
                      BadSetting{"PercentNotNumber", "x", Text("half%")},
                      BadSetting{"TwoComponentColour", "textcolor", Text("255,0")},
                      BadSetting{"ColourOutOfRange", "bgcolor", Text("300,0,0")},
                      BadSetting{"ColourWithTail", "bordercolor", Text("1,2,3,4")},
                      BadSetting{"NegativeWidth", "width", Long(-5)},
                      BadSetting{"HugeWidth", "width", Long(3000000000L)},
                      BadSetting{"PlaceFarBeyondAnyScreen", "y", Long(-2049638230412172403L)},
                      BadSetting{"PlaceAsTextBeyondAnyScreen", "x", Text("99999999999")},
                      BadSetting{"ZeroFont", "fontsize", Long(0)},
                      BadSetting{"HugeFont", "fontsize", Long(1000)},
                      BadSetting{"ClickableAsNumber", "clickable", Long(1)},
                      BadSetting{"TextAsNumber", "text", Long(3)},
                      BadSetting{"UnknownName", "rotation", Long(3)}),
    [](const ::testing::TestParamInfo<BadSetting>& info) { return info.param.label; });

TEST_F(BillboardTest, DrawingEveryFrameWithTheNullDriverKeepsItsState) {
  Set("text", Text("EXIT"));
  Set("bgcolor", Text("30,40,90"));
  Set("bordercolor", Text("230,230,255"));
  // Spaces after the commas are accepted; the other colours are written without them.
  Set("textcolor", Text("255, 255, 255"));
  env.Frames(3);
  EXPECT_TRUE(billboard->IsVisible());
  // Hiding it after three drawn frames and then running one more takes the drawing through both
  // the shown and the hidden state.
  Set("visible", Flag(false));
  env.Frames(1);
  EXPECT_FALSE(billboard->IsVisible());
  EXPECT_FALSE(Dump()["visible"]);
}

}  // namespace
