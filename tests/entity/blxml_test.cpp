// The XML behaviour layer and the entity part of map files: behaviours
// defined by maps, each action, scripts that must not load (with the file
// and line in the message), entities made from <entity> elements, and
// unloading what a map made.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "entity/api/pc/properties.h"
#include "entity/blxml/xml_behaviour_layer.h"
#include "entity/core/map_entities.h"
#include "tests/entity/zone_env.h"

namespace {

constexpr const char* kMapFile = "/test/level/menu.xml";

class BlxmlTest : public ::testing::Test {
 protected:
  // Reads `body` as the inside of a map's root element.
  std::unique_ptr<celMapEntities> LoadMap(const std::string& body) {
    auto map = std::make_unique<celMapEntities>(env.reg, env.pl);
    std::string text = "<world>\n" + body + "</world>\n";
    // Load returns true even when it refuses a behaviour or an entity in the text. The test that
    // expects false, for text that is not XML, calls Load itself.
    EXPECT_TRUE(map->Load(kMapFile, text.data(), text.size()));
    return map;
  }
  csRef<iCelXmlBehaviourDefinitions> Definitions() {
    return scfQueryInterface<iCelXmlBehaviourDefinitions>(env.xml);
  }
  // Needs an entity that has a pcproperties class holding "status"; neither is checked here.
  long Status(iCelEntity* e) {
    csRef<iPcProperties> p(celQueryPropertyClassEntity<iPcProperties>(e));
    return p->GetPropertyLong(p->GetPropertyIndex("status"));
  }

  WorldEnvironment env;
};

TEST_F(BlxmlTest, SendActionDeliversTheMessageToTheNamedEntity) {
  csRef<RecordingBehaviour> menu;
  csRef<iCelEntity> menuEntity = env.Recorder("menu", menu);
  auto map = LoadMap(R"(
    <behaviour name="newgame_button">
      <on message="pcbillboard_select"><send entity="menu" message="enter_game"/></on>
    </behaviour>
    <entity name="newgame" behaviour="newgame_button"/>
  )");
  iCelEntity* button = env.pl->FindEntity("newgame");
  ASSERT_TRUE(button) << env.log->All();
  ASSERT_TRUE(button->GetBehaviour());
  EXPECT_STREQ(button->GetBehaviour()->GetName(), "newgame_button");
  EXPECT_EQ(button->GetBehaviour()->GetBehaviourLayer(), env.xml);

  EXPECT_TRUE(celSendMessage(env.pl, button, "pcbillboard_select", nullptr));
  EXPECT_EQ(menu->Count("enter_game"), 1);
  // The result tells whether a handler was found, so a message the script does not name gives
  // false.
  EXPECT_FALSE(celSendMessage(env.pl, button, "pcbillboard_other", nullptr))
      << "a message without a handler is not handled";
  // Still one message in all: the unhandled message made the button send nothing more.
  EXPECT_EQ(menu->messages.size(), 1u);
  EXPECT_EQ(env.log->Problems(), 0) << env.log->All();
}

TEST_F(BlxmlTest, PropertyActionWritesALongOnTheNamedEntity) {
  csRef<RecordingBehaviour> menu;
  csRef<iCelEntity> menuEntity = env.Recorder("menu", menu);
  auto map = LoadMap(R"(
    <behaviour name="quit_button">
      <on message="pcbillboard_select"><property entity="menu" name="status" long="-7"/></on>
    </behaviour>
    <entity name="quit" behaviour="quit_button"/>
  )");
  ASSERT_TRUE(celSendMessage(env.pl, env.pl->FindEntity("quit"), "pcbillboard_select", nullptr));
  EXPECT_EQ(Status(menuEntity), -7);
  csRef<iPcProperties> p(celQueryPropertyClassEntity<iPcProperties>(menuEntity));
  // The attribute long= decides the stored type, so the value must not arrive as text or as a
  // float.
  EXPECT_EQ(p->GetPropertyType(p->GetPropertyIndex("status")), CEL_DATA_LONG);
}

TEST_F(BlxmlTest, PrintActionWritesItsLineToStandardOutputInOrder) {
  auto map = LoadMap(R"(
    <behaviour name="talker">
      <on message="hello">
        <print text="first &amp; foremost"/>
        <print text=""/>
        <print text="last&#x1b;[2J"/>
      </on>
    </behaviour>
    <entity name="talker" behaviour="talker"/>
  )");
  // Capturing starts after the map is loaded, so only the handler's output is compared. An empty
  // text still prints its line break, which gives the blank line between the first and last texts.
  testing::internal::CaptureStdout();
  celSendMessage(env.pl, env.pl->FindEntity("talker"), "hello", nullptr);
  // Control characters (here a clear-screen sequence) come out escaped.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "first & foremost\n\nlast\\x1b[2J\n");
}

TEST_F(BlxmlTest, ActionsOnAMissingEntityAreReportedAndTheRestStillRun) {
  auto map = LoadMap(R"(
    <behaviour name="lonely">
      <on message="go">
        <send entity="nobody" message="x"/>
        <property entity="nobody" name="status" long="1"/>
        <print text="still here"/>
      </on>
    </behaviour>
    <entity name="lonely" behaviour="lonely"/>
  )");
  testing::internal::CaptureStdout();
  // True although two of the three actions fail: the message counts as handled once a handler for
  // it has run.
  EXPECT_TRUE(celSendMessage(env.pl, env.pl->FindEntity("lonely"), "go", nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "still here\n");
  EXPECT_EQ(env.log->Count(std::string(kMapFile) + ":5: behaviour 'lonely': no entity 'nobody'"), 1)
      << env.log->All();
  EXPECT_EQ(env.log->Count(std::string(kMapFile) + ":6:"), 1) << env.log->All();
}

TEST_F(BlxmlTest, ScriptsThatMessageEachOtherForeverAreStopped) {
  auto map = LoadMap(R"(
    <behaviour name="ping"><on message="ball"><send entity="pong" message="ball"/></on></behaviour>
    <behaviour name="pong"><on message="ball"><send entity="ping" message="ball"/></on></behaviour>
    <entity name="ping" behaviour="ping"/>
    <entity name="pong" behaviour="pong"/>
  )");
  // Each send runs the other script inside the current call, so without a limit the calls would
  // nest until the stack ran out. Merely returning from here is part of the test.
  EXPECT_TRUE(celSendMessage(env.pl, env.pl->FindEntity("ping"), "ball", nullptr));
  // Logged once for the whole chain, not again at each level as the nested calls return.
  EXPECT_EQ(env.log->Count("the scripts loop"), 1) << env.log->All();
}

TEST_F(BlxmlTest, UnloadingTheMapRemovesItsEntitiesAndBehaviours) {
  csRef<RecordingBehaviour> keep;
  csRef<iCelEntity> other = env.Recorder("menu", keep);
  auto map = LoadMap(R"(
    <behaviour name="b1"><on message="m"><print text="1"/></on></behaviour>
    <entity name="e1" behaviour="b1"/>
    <entity name="e2"/>
  )");
  EXPECT_EQ(map->GetEntityCount(), 2u);
  // The two entities of the map and the recorder made before it, which the map must not count as
  // its own.
  EXPECT_EQ(env.pl->GetEntityCount(), 3u);
  EXPECT_TRUE(Definitions()->IsDefined("b1"));
  map->Unload();
  EXPECT_EQ(map->GetEntityCount(), 0u);
  EXPECT_EQ(env.pl->GetEntityCount(), 1u) << "only the entity the map did not make is left";
  // Compared with the reference taken before loading, so it is the very same entity and not a new
  // one of that name.
  EXPECT_EQ(env.pl->FindEntity("menu"), other);
  EXPECT_FALSE(Definitions()->IsDefined("b1"));
  // Asks the layer directly, since a definition could linger there even when the map's entities
  // are gone.
  csRef<iCelEntity> late(
      env.pl->CreateEntity("late", env.xml, "b1", static_cast<const char*>(nullptr)));
  EXPECT_FALSE(late) << "a behaviour of an unloaded map can no longer be made";
}

TEST_F(BlxmlTest, AnotherMapsBehaviourOfTheSameNameSurvivesAnUnload) {
  auto first =
      LoadMap(R"(<behaviour name="shared"><on message="m"><print text="old"/></on></behaviour>)");
  auto second =
      LoadMap(R"(<behaviour name="shared"><on message="m"><print text="new"/></on></behaviour>)");
  // Takes away the later of the two definitions; the name must then lead back to the one from the
  // first map.
  second->Unload();
  EXPECT_TRUE(Definitions()->IsDefined("shared"));
  csRef<iCelEntity> e(
      env.pl->CreateEntity("e", env.xml, "shared", static_cast<const char*>(nullptr)));
  ASSERT_TRUE(e);
  testing::internal::CaptureStdout();
  celSendMessage(env.pl, e, "m", nullptr);
  // The printed word shows which definition was used, which IsDefined alone cannot tell.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "old\n");
}

// A broken behaviour script: the body of the map and the line and words
// its message must carry.
struct BrokenScript {
  const char* label;
  const char* body;
  int line;
  const char* says;
};

class BrokenScriptTest : public BlxmlTest, public ::testing::WithParamInterface<BrokenScript> {};

// One fault gives two log entries: the script's own, and a second for the entity that asks for the
// undefined behaviour.
TEST_P(BrokenScriptTest, IsReportedWithFileAndLineAndLeavesItsEntityUnmade) {
  const BrokenScript& c = GetParam();
  // Line 1 is <world>, line 2 opens the behaviour; the entity comes after.
  auto map = LoadMap(std::string(c.body) + "\n<entity name=\"user\" behaviour=\"broken\"/>\n");
  std::string where = std::string(kMapFile) + ":" + std::to_string(c.line) + ": ";
  EXPECT_EQ(env.log->Count(where), 1) << env.log->All();
  EXPECT_EQ(env.log->Count(c.says), 1) << env.log->All();
  EXPECT_FALSE(Definitions()->IsDefined("broken"));
  EXPECT_EQ(env.pl->FindEntity("user"), nullptr);
  EXPECT_EQ(env.log->Count("no behaviour 'broken' in layer 'blxml'; entity not made"), 1)
      << env.log->All();
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, BrokenScriptTest,
    ::testing::Values(
        BrokenScript{"UnknownAction",
                     "<behaviour name=\"broken\">\n<on message=\"m\">\n<print text=\"ok\"/>\n"
                     "<exec command=\"rm -rf /\"/>\n</on></behaviour>",
                     5, "unknown action <exec>"},
        BrokenScript{"MissingEntity",
                     "<behaviour name=\"broken\"><on message=\"m\">\n<send message=\"x\"/>"
                     "</on></behaviour>",
                     3, "<send> needs the attribute 'entity'"},
        BrokenScript{"MissingMessage", "<behaviour name=\"broken\"><on>\n</on></behaviour>", 2,
                     "<on> needs the attribute 'message'"},
        BrokenScript{"EmptyAttribute",
                     "<behaviour name=\"broken\"><on message=\"m\">\n\n"
                     "<property entity=\"\" name=\"status\" long=\"1\"/></on></behaviour>",
                     4, "<property> needs the attribute 'entity'"},
        BrokenScript{"BadNumber",
                     "<behaviour name=\"broken\"><on message=\"m\">\n"
                     "<property entity=\"menu\" name=\"status\" long=\"2x\"/></on></behaviour>",
                     3, "'2x' is not a whole number"},
        BrokenScript{"NumberTooLarge",
                     "<behaviour name=\"broken\"><on message=\"m\">\n"
                     "<property entity=\"menu\" name=\"status\" long=\"99999999999999999999\"/>"
                     "</on></behaviour>",
                     3, "is not a whole number"},
        BrokenScript{"FloatIsNotALong",
                     "<behaviour name=\"broken\"><on message=\"m\">\n"
                     "<property entity=\"menu\" name=\"status\" long=\"1.5\"/></on></behaviour>",
                     3, "'1.5' is not a whole number"},
        BrokenScript{"MisspeltAttribute",
                     "<behaviour name=\"broken\"><on message=\"m\">\n"
                     "<send entity=\"menu\" mesage=\"x\"/></on></behaviour>",
                     3, "<send> has no attribute 'mesage'"},
        BrokenScript{"UnknownElementInBehaviour",
                     "<behaviour name=\"broken\">\n<when message=\"m\"/></behaviour>", 3,
                     "unknown element <when>"},
        BrokenScript{"TextInHandler",
                     "<behaviour name=\"broken\"><on message=\"m\">\nhello</on></behaviour>", 2,
                     "unexpected text inside <on>"},
        BrokenScript{"ElementInsideAnAction",
                     "<behaviour name=\"broken\"><on message=\"m\"><print text=\"a\">\n"
                     "<print text=\"b\"/></print></on></behaviour>",
                     3, "<print> holds nothing inside"},
        BrokenScript{"PrintWithoutText",
                     "<behaviour name=\"broken\"><on message=\"m\">\n<print/></on></behaviour>", 3,
                     "<print> needs the attribute 'text'"},
        BrokenScript{"MessageHandledTwice",
                     "<behaviour name=\"broken\"><on message=\"m\"/>\n<on message=\"m\"/>"
                     "</behaviour>",
                     3, "the message 'm' is handled twice"}),
    [](const ::testing::TestParamInfo<BrokenScript>& info) { return info.param.label; });

TEST_F(BlxmlTest, ABrokenBehaviourLeavesTheRestOfTheMapStanding) {
  auto map = LoadMap(R"(
    <behaviour name="good"><on message="m"><print text="ok"/></on></behaviour>
    <behaviour name="bad"><on message="m"><launch/></on></behaviour>
    <entity name="fine" behaviour="good"/>
  )");
  // The good behaviour comes before the bad one and the entity after it, so loading must carry on
  // past the refused element.
  EXPECT_TRUE(env.pl->FindEntity("fine"));
  EXPECT_TRUE(Definitions()->IsDefined("good"));
  EXPECT_FALSE(Definitions()->IsDefined("bad"));
  EXPECT_EQ(env.log->Count(std::string(kMapFile) + ":4: unknown action <launch>"), 1)
      << env.log->All();
}

TEST_F(BlxmlTest, TheSameNameTwiceInOneMapKeepsTheFirst) {
  auto map = LoadMap(R"(
    <behaviour name="twin"><on message="m"><print text="first"/></on></behaviour>
    <behaviour name="twin"><on message="m"><print text="second"/></on></behaviour>
    <entity name="e" behaviour="twin"/>
  )");
  EXPECT_EQ(
      env.log->Count(std::string(kMapFile) + ":4: behaviour 'twin' is already defined at line 3"),
      1)
      << env.log->All();
  testing::internal::CaptureStdout();
  // The entity comes after both definitions, so its output shows that the second did not replace
  // the first.
  celSendMessage(env.pl, env.pl->FindEntity("e"), "m", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "first\n");
}

TEST_F(BlxmlTest, EntitiesGetTheirPropertyClassesAndTypedProperties) {
  auto map = LoadMap(R"(
    <entity name="stats">
      <propclass name="pcproperties">
        <property name="count" long="-12"/>
        <property name="speed" float="2.5"/>
        <property name="alive" bool="yes"/>
        <property name="label" string="hello world"/>
      </propclass>
      <propclass name="pctimer"/>
    </entity>
  )");
  iCelEntity* e = env.pl->FindEntity("stats");
  ASSERT_TRUE(e) << env.log->All();
  ASSERT_EQ(e->GetPropertyClassList()->GetCount(), 2u);
  // Property classes keep the order of their elements, so index 1 is the second one. It also shows
  // that a class without any settings is made.
  EXPECT_STREQ(e->GetPropertyClassList()->Get(1)->GetName(), "pctimer");
  // An entity without a behaviour attribute is still made and simply has none.
  EXPECT_EQ(e->GetBehaviour(), nullptr);
  csRef<iPcProperties> p(celQueryPropertyClassEntity<iPcProperties>(e));
  EXPECT_EQ(p->GetPropertyLong(p->GetPropertyIndex("count")), -12);
  EXPECT_FLOAT_EQ(p->GetPropertyFloat(p->GetPropertyIndex("speed")), 2.5f);
  // The word "yes" must be stored as a real bool because the attribute was bool=, not kept as
  // text.
  EXPECT_EQ(p->GetPropertyType(p->GetPropertyIndex("alive")), CEL_DATA_BOOL);
  EXPECT_TRUE(p->GetPropertyBool(p->GetPropertyIndex("alive")));
  EXPECT_STREQ(p->GetPropertyString(p->GetPropertyIndex("label")), "hello world");
}

// A behaviour layer of the game's kind: makes recording behaviours.
class RecordingLayer : public scfImplementation<RecordingLayer, iCelBlLayer> {
 public:
  const char* GetName() const override { return "gamelayer"; }
  iCelBehaviour* CreateBehaviour(iCelEntity* entity, const char* name) override {
    // Null is the answer for a name this layer does not know.
    if (std::string(name) != "level_behave") return nullptr;
    // A new object starts with one reference; csPtr hands that one to b without adding another, so
    // nothing is leaked.
    csRef<RecordingBehaviour> b(csPtr<RecordingBehaviour>(new RecordingBehaviour));
    // The entity must take the behaviour before b goes out of scope. Otherwise the last reference
    // would go with b and the returned pointer would point at a deleted object.
    entity->SetBehaviour(b);
    return b;
  }
};

TEST_F(BlxmlTest, EntitiesMayTakeABehaviourFromAnotherLayer) {
  csRef<RecordingLayer> game(csPtr<RecordingLayer>(new RecordingLayer));
  // Must come before LoadMap, because entities look up their layer by name while the map is being
  // loaded.
  env.pl->RegisterBehaviourLayer(game);
  auto map = LoadMap(R"(
    <entity name="x" behaviour="level_behave" layer="gamelayer"/>
    <entity name="y" behaviour="level_behave" layer="nolayer"/>
  )");
  iCelEntity* x = env.pl->FindEntity("x");
  ASSERT_TRUE(x && x->GetBehaviour()) << env.log->All();
  // The behaviour answers with its own name, "recorder", and not with the name the map asked for,
  // which shows that the object came from this test's layer.
  EXPECT_STREQ(x->GetBehaviour()->GetName(), "recorder");
  // With an unknown layer the entity is left out altogether instead of being made without a
  // behaviour.
  EXPECT_EQ(env.pl->FindEntity("y"), nullptr);
  EXPECT_EQ(env.log->Count(std::string(kMapFile) +
                           ":4: entity 'y': no behaviour layer 'nolayer'; entity not made"),
            1)
      << env.log->All();
}

// A broken entity: the body and the words of its message (all on line 2).
struct BrokenEntity {
  const char* label;
  const char* body;
  const char* says;
};

class BrokenEntityTest : public BlxmlTest, public ::testing::WithParamInterface<BrokenEntity> {};

TEST_P(BrokenEntityTest, IsReportedAndNotMade) {
  auto map = LoadMap(std::string(GetParam().body) + "\n<entity name=\"neighbour\"/>\n");
  // Exactly one entry for the line. The case NoName also asks for a behaviour that is not defined,
  // but only the missing name may be reported.
  EXPECT_EQ(env.log->Count(std::string(kMapFile) + ":2: "), 1) << env.log->All();
  EXPECT_EQ(env.log->Count(GetParam().says), 1) << env.log->All();
  // An entity is made whole or not at all: a fault in one of its property classes or values must
  // not leave a half-built one in the layer.
  EXPECT_EQ(env.pl->GetEntityCount(), 1u) << "only the good neighbour is made";
  EXPECT_TRUE(env.pl->FindEntity("neighbour"));
}

// In TwoTypes both attributes hold a 5 that would be valid alone; having two of them is the fault.
// PropertyTheClassDoesNotTake uses a known class and a valid number, so the refusal has to come
// from the property class.
INSTANTIATE_TEST_SUITE_P(
    Entities, BrokenEntityTest,
    ::testing::Values(
        BrokenEntity{"NoName", "<entity behaviour=\"b\"/>", "<entity> needs a name"},
        BrokenEntity{"UnknownPropertyClass",
                     "<entity name=\"e\"><propclass name=\"pcteleporter\"/></entity>",
                     "no property class 'pcteleporter'"},
        BrokenEntity{"UnknownBehaviour", "<entity name=\"e\" behaviour=\"nope\"/>",
                     "no behaviour 'nope' in layer 'blxml'"},
        BrokenEntity{"PropertyTheClassDoesNotTake",
                     "<entity name=\"e\"><propclass name=\"pctimer\"><property name=\"delay\" "
                     "long=\"5\"/></propclass></entity>",
                     "pctimer does not take the property 'delay'"},
        BrokenEntity{"TwoTypes",
                     "<entity name=\"e\"><propclass name=\"pcproperties\"><property name=\"a\" "
                     "long=\"5\" string=\"5\"/></propclass></entity>",
                     "exactly one of long=, float=, bool= or string="},
        BrokenEntity{"BadFloat",
                     "<entity name=\"e\"><propclass name=\"pcproperties\"><property name=\"a\" "
                     "float=\"fast\"/></propclass></entity>",
                     "'fast' is not a number"},
        BrokenEntity{"BadBool",
                     "<entity name=\"e\"><propclass name=\"pcproperties\"><property name=\"a\" "
                     "bool=\"maybe\"/></propclass></entity>",
                     "'maybe' is not true or false"},
        BrokenEntity{"StrangeChild", "<entity name=\"e\"><mesh/></entity>",
                     "unexpected <mesh> (expected <propclass>)"}),
    [](const ::testing::TestParamInfo<BrokenEntity>& info) { return info.param.label; });

TEST_F(BlxmlTest, TextThatIsNotXmlIsReportedWithItsLine) {
  // Built by hand instead of through LoadMap, which expects loading to succeed.
  celMapEntities map(env.reg, env.pl);
  std::string text = "<world>\n<entity name=\"a\">\n</world>";
  EXPECT_FALSE(map.Load(kMapFile, text.data(), text.size()));
  EXPECT_EQ(env.log->Count(std::string(kMapFile) + ":3: "), 1) << env.log->All();
  // The entity stands before the place of the error, yet it is not made: text that does not parse
  // yields nothing.
  EXPECT_EQ(env.pl->GetEntityCount(), 0u);
}

}  // namespace
