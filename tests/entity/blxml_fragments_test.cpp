// The entities the maps carry (tools/level/*_entities.xml, pasted into the
// menu and level maps): they load without a complaint, their buttons fit
// the canvas without overlapping, and each click or key sends its request to
// the world entity.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "entity/core/map_entities.h"
#include "tests/entity/zone_env.h"

namespace {

std::string Fragment(const std::string& name) {
  std::ifstream in(std::string(KELVOX_SOURCE_DIR) + "/tools/level/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FragmentTest : public ::testing::Test {
 protected:
  explicit FragmentTest(const char* mode = nullptr) : env(mode) {}

  void Load(const char* fragment, const char* worldName) {
    world = env.Recorder(worldName, worldBehaviour);
    std::string text = Fragment(fragment);
    ASSERT_FALSE(text.empty()) << fragment;
    map = std::make_unique<celMapEntities>(env.reg, env.pl);
    ASSERT_TRUE(map->Load(fragment, text.data(), text.size()));
    EXPECT_EQ(env.log->Problems(), 0) << env.log->All();
  }
  // The on-screen rectangle of an entity's billboard.
  csRect RectOf(const char* entity) {
    nlohmann::json out;
    iCelEntity* e = env.pl->FindEntity(entity);
    EXPECT_TRUE(e) << entity;
    if (!e) return {};
    e->GetPropertyClassList()->FindByName("pcbillboard")->DumpState(out);
    nlohmann::json b = out["billboard"];
    int x = b["x"], y = b["y"], w = b["width"], h = b["height"];
    return {x, y, x + w, y + h};
  }
  void Click(const csRect& r) {
    for (const char* name : {csevents::kMouseDown, csevents::kMouseUp}) {
      iEvent ev;
      ev.Name = csEventNameRegistry::GetID(env.reg, name);
      ev.mouseX = (r.xmin + r.xmax) / 2;
      ev.mouseY = (r.ymin + r.ymax) / 2;
      ev.mouseButton = 1;
      env.queue->Dispatch(ev);
    }
  }
  bool Inside(const csRect& r) {
    csRef<iGraphics2D> canvas(csQueryRegistry<iGraphics2D>(env.reg));
    return r.xmin >= 0 && r.ymin >= 0 && r.xmax <= canvas->GetWidth() &&
           r.ymax <= canvas->GetHeight() && r.xmax > r.xmin && r.ymax > r.ymin;
  }

  WorldEnvironment env;
  csRef<RecordingBehaviour> worldBehaviour;
  csRef<iCelEntity> world;
  std::unique_ptr<celMapEntities> map;
};

// A button of a map and the request its click sends to the world entity.
struct Button {
  const char* fragment;
  const char* world;
  const char* entity;
  const char* request;
};

class FragmentButtonTest : public FragmentTest, public ::testing::WithParamInterface<Button> {};

TEST_P(FragmentButtonTest, AClickSendsItsRequestToTheWorld) {
  const Button& c = GetParam();
  Load(c.fragment, c.world);
  csRect r = RectOf(c.entity);
  EXPECT_TRUE(Inside(r));
  Click(r);
  EXPECT_EQ(worldBehaviour->messages, std::vector<std::string>{c.request});
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, FragmentButtonTest,
    ::testing::Values(Button{"startmenu_entities.xml", "menu", "menu_newgame", "enter_game"},
                      Button{"startmenu_entities.xml", "menu", "menu_exit", "exit_menu"},
                      Button{"world_entities.xml", "level", "level_menu", "exit_game"}),
    [](const ::testing::TestParamInfo<Button>& info) { return std::string(info.param.entity); });

// The menu at window sizes from the smallest a window may have up: its
// buttons keep from overlapping (shadows included), so a click always lands
// on the button drawn there.
struct MenuSize {
  const char* mode;
  int width;
};

class MenuLayoutTest : public FragmentTest, public ::testing::WithParamInterface<MenuSize> {
 protected:
  MenuLayoutTest() : FragmentTest(GetParam().mode) {}
};

TEST_P(MenuLayoutTest, ReadsWellAndReturnStartsAGame) {
  constexpr int kShadow = 4;  // drawn below and right of a button
  Load("startmenu_entities.xml", "menu");
  csRect title = RectOf("menu_title"), newGame = RectOf("menu_newgame"), exit = RectOf("menu_exit"),
         help = RectOf("menu_help");
  for (const csRect& r : {title, newGame, exit, help}) EXPECT_TRUE(Inside(r));
  EXPECT_LT(title.ymax, newGame.ymin) << "title, then NEW GAME, then EXIT, top to bottom";
  EXPECT_LT(newGame.ymax + kShadow, exit.ymin);
  EXPECT_LT(exit.ymax + kShadow, help.ymin);
  EXPECT_EQ((newGame.xmin + newGame.xmax) / 2, GetParam().width / 2) << "the buttons are centred";

  Click(title);
  Click(help);
  EXPECT_TRUE(worldBehaviour->messages.empty()) << "the title and the help are not buttons";
  Click({newGame.xmin, newGame.ymax - 1, newGame.xmax, newGame.ymax});  // its bottom row
  Click({exit.xmin, exit.ymin, exit.xmax, exit.ymin + 1});              // its top row
  env.Key(CSKEY_ENTER, true);
  env.Key(CSKEY_ENTER, false);
  EXPECT_EQ(worldBehaviour->messages,
            (std::vector<std::string>{"enter_game", "exit_menu", "enter_game"}));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, MenuLayoutTest,
                         ::testing::Values(MenuSize{"640x480", 640}, MenuSize{"800x600", 800},
                                           MenuSize{"1024x768", 1024}, MenuSize{"1280x720", 1280},
                                           MenuSize{"1920x1080", 1920},
                                           MenuSize{"3840x2160", 3840}),
                         [](const ::testing::TestParamInfo<MenuSize>& info) {
                           std::string name = info.param.mode;
                           std::replace(name.begin(), name.end(), 'x', '_');
                           return "Mode" + name;
                         });

}  // namespace
