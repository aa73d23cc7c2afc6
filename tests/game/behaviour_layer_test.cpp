// The game's behaviour layer and the message path shared by its behaviours.
#include "entity/api/pc/properties.h"
#include "src/behave.h"
#include "src/blevel.h"
#include "support/entity_env.h"

namespace {

// Makes behaviours by name on plain entities and sends them messages, checking what the layer
// creates, who owns it and what each message changes. The fixture holds a physical layer and one
// behaviour layer, and each test hangs a behaviour on an entity from World. Several tests count
// references, so they depend on the fixture holding exactly one to the layer. The level behaviour
// is judged by its return value, its printed text and the "status" property of its entity.
class BehaviourLayerTest : public testing::Test {
 protected:
  // AttachNew takes over the reference the new object is born with instead of adding one, so the
  // count starts at 1.
  BehaviourLayerTest() { layer.AttachNew(csPtr<BehaviourLayer>(new BehaviourLayer(env.pl))); }

  csRef<iCelEntity> World(const char* name) {
    return csRef<iCelEntity>(env.pl->CreateEntity(name, nullptr, nullptr, "pcproperties",
                                                  static_cast<const char*>(nullptr)));
  }

  // Declared before the layer and so destroyed after it, since the layer was built on this
  // environment's physical layer.
  EntityEnvironment env;
  csRef<BehaviourLayer> layer;
};

struct NameCase {
  const char* label;
  const char* name;
  const char* madeClassName;  // GetName of what is made, or null for nothing
};

class BehaviourNamesTest : public BehaviourLayerTest,
                           public testing::WithParamInterface<NameCase> {};

TEST_P(BehaviourNamesTest, MakesOnlyTheExactNames) {
  csRef<iCelEntity> e = World("menu");
  iCelBehaviour* made = layer->CreateBehaviour(e, GetParam().name);
  // A refused name must also leave the entity without a behaviour, not just return null.
  if (!GetParam().madeClassName) {
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(e->GetBehaviour(), nullptr);
    return;
  }
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetName(), GetParam().madeClassName);
  EXPECT_EQ(e->GetBehaviour(), made);
  // The returned pointer carries no reference of its own, so the caller must not release it.
  EXPECT_EQ(made->GetRefCount(), 1) << "the entity holds the only reference";
  EXPECT_EQ(made->GetBehaviourLayer(), static_cast<iCelBlLayer*>(layer));
  EXPECT_EQ(made->GetInternalObject(), nullptr);
}

// Names are compared with case: a capital first letter is enough to get nothing.
INSTANTIATE_TEST_SUITE_P(Names, BehaviourNamesTest,
                         testing::Values(NameCase{"level", "level_behave", "level_behave"},
                                         NameCase{"player", "player_behave", "player_behave"},
                                         NameCase{"capitalised_level", "Level_behave", nullptr},
                                         NameCase{"capitalised_shoot", "Shoot_behave", nullptr},
                                         NameCase{"capitalised_spawner", "Spawner_behave", nullptr},
                                         NameCase{"empty", "", nullptr},
                                         NameCase{"nonsense", "nonsense", nullptr}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BehaviourLayerTest, AnswersItsInterfaceByTheVersionRule) {
  EXPECT_STREQ(layer->GetName(), "behaviourlayer");
  // Adding 1 << 24 below changes the top byte of the version, and adding 1 asks for slightly more
  // than is implemented; both must be refused.
  constexpr scfInterfaceVersion have = iCelBlLayer::InterfaceVersion();
  void* same = layer->QueryInterface(iCelBlLayer::InterfaceID(), have);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(layer->GetRefCount(), 2) << "a successful query adds a reference";
  // The query handed back a raw pointer, so its reference has to be given back by hand. The final
  // count of 1 then also shows that the refused queries added none.
  layer->DecRef();
  EXPECT_EQ(layer->QueryInterface(iCelBlLayer::InterfaceID(), have + (1 << 24)), nullptr)
      << "another major version is incompatible";
  EXPECT_EQ(layer->QueryInterface(iCelBlLayer::InterfaceID(), have + 1), nullptr)
      << "a newer minor version than implemented is incompatible";
  EXPECT_EQ(layer->QueryInterface(iCelBehaviour::InterfaceID(), iCelBehaviour::InterfaceVersion()),
            nullptr);
  EXPECT_EQ(layer->GetRefCount(), 1);
}

TEST_F(BehaviourLayerTest, WeakReferencesClearWhenTheBehaviourDies) {
  csRef<iCelEntity> e = World("menu");
  csWeakRef<iCelBehaviour> weak(layer->CreateBehaviour(e, "level_behave"));
  ASSERT_TRUE(weak.IsValid());
  // The entity itself is still held by the local reference, so the behaviour has to be let go by
  // the removal and not by the entity's destruction.
  env.pl->RemoveEntity(e);
  EXPECT_FALSE(weak.IsValid());
}

struct LevelMessage {
  const char* label;
  const char* message;
  bool handled;
  long status;  // after the message; 1 before
  const char* printed;
};

class LevelBehaviourTest : public BehaviourLayerTest,
                           public testing::WithParamInterface<LevelMessage> {};

TEST_P(LevelBehaviourTest, TurnsRequestsIntoStatus) {
  csRef<iCelEntity> e = World("menu");
  csRef<iPcProperties> props(celQueryPropertyClassEntity<iPcProperties>(e));
  // Starting from 1 makes both outcomes visible, a fall to 0 and a rise to 2.
  props->SetProperty("status", 1L);
  iCelBehaviour* b = layer->CreateBehaviour(e, "level_behave");
  celData ret;
  testing::internal::CaptureStdout();
  bool handled = b->SendMessage(GetParam().message, nullptr, ret, nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(handled, GetParam().handled);
  EXPECT_EQ(props->GetPropertyLong(props->GetPropertyIndex("status")), GetParam().status);
  EXPECT_EQ(out, GetParam().printed);

  // The same message delivered by id has the same effect and result.
  props->SetProperty("status", 1L);
  testing::internal::CaptureStdout();
  va_list none{};
  // The overload that takes an id belongs to BehaviourCommon, not to the interface, hence the
  // cast. It also wants a va_list, which is empty here because these messages have no arguments.
  bool byId = static_cast<BehaviourCommon*>(b)->SendMessage(
      env.pl->FetchStringID(GetParam().message), nullptr, ret, nullptr, none);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().printed);
  EXPECT_EQ(byId, handled);
  EXPECT_EQ(props->GetPropertyLong(props->GetPropertyIndex("status")), GetParam().status);
}

// Being handled and changing the status are separate: "exit_game" prints and is handled but leaves
// 1, and the timer message is handled in silence. Unhandled messages print nothing and change
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Messages, LevelBehaviourTest,
    testing::Values(LevelMessage{"timer", "pctimer_wakeup", true, 1, ""},
                    LevelMessage{"enter_game", "enter_game", true, 2,
                                 "\nCLICKED NEW GAME ON MENU\n"},
                    LevelMessage{"exit_menu", "exit_menu", true, 0, "\nCLICKED EXIT ON MENU\n"},
                    LevelMessage{"exit_game", "exit_game", true, 1, "\nEXITED FROM GAME\n"},
                    LevelMessage{"capitalised_enter_game", "Enter_game", false, 1, ""},
                    LevelMessage{"billboard_select", "pcbillboard_select", false, 1, ""}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
