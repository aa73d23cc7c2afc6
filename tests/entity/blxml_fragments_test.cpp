// The entities the maps carry (tools/level/*_entities.xml, pasted into the
// menu and level maps): they load without a complaint, their buttons fit
// the canvas without overlapping, and each click or key sends its request to
// the world entity.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "entity/core/map_entities.h"
#include "tests/entity/zone_env.h"

namespace {

constexpr int kCanvasWidth = 1024;  // the null driver's canvas
constexpr int kCanvasHeight = 768;

std::string Fragment(const std::string& name) {
  std::ifstream in(std::string(KELVOX_SOURCE_DIR) + "/tools/level/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FragmentTest : public ::testing::Test {
 protected:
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
    iEvent ev;
    ev.Name = csEventNameRegistry::GetID(env.reg, csevents::kMouseDown);
    ev.mouseX = (r.xmin + r.xmax) / 2;
    ev.mouseY = (r.ymin + r.ymax) / 2;
    ev.mouseButton = 1;
    env.queue->Dispatch(ev);
  }
  static bool Inside(const csRect& r) {
    return r.xmin >= 0 && r.ymin >= 0 && r.xmax <= kCanvasWidth && r.ymax <= kCanvasHeight &&
           r.xmax > r.xmin && r.ymax > r.ymin;
  }
  static bool Overlap(const csRect& a, const csRect& b) {
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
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

TEST_F(FragmentTest, TheMenuReadsWellAndReturnStartsAGame) {
  Load("startmenu_entities.xml", "menu");
  csRect title = RectOf("menu_title"), newGame = RectOf("menu_newgame"), exit = RectOf("menu_exit"),
         help = RectOf("menu_help");
  for (const csRect& r : {title, newGame, exit, help}) EXPECT_TRUE(Inside(r));
  EXPECT_LT(title.ymax, newGame.ymin) << "title, then NEW GAME, then EXIT, top to bottom";
  EXPECT_LT(newGame.ymax, exit.ymin);
  EXPECT_LT(exit.ymax, help.ymin);
  EXPECT_FALSE(Overlap(newGame, exit));
  EXPECT_EQ((newGame.xmin + newGame.xmax) / 2, kCanvasWidth / 2) << "the buttons are centred";

  Click(title);
  Click(help);
  EXPECT_TRUE(worldBehaviour->messages.empty()) << "the title and the help are not buttons";
  env.Key(CSKEY_ENTER, true);
  env.Key(CSKEY_ENTER, false);
  EXPECT_EQ(worldBehaviour->messages, std::vector<std::string>{"enter_game"});
}

}  // namespace
