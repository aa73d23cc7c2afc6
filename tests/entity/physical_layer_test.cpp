// The physical layer: entities, message delivery and removal.
#include "entity/api/pc/properties.h"
#include "entity/api/pc/timer.h"
#include "support/entity_env.h"

namespace {

// Makes an entity with two property classes. Their number and order matter: the first test below
// checks both, and others fetch the properties or the timer from the result.
csRef<iCelEntity> MakeEntity(iCelPlLayer* pl, const char* name) {
  return csRef<iCelEntity>(pl->CreateEntity(name, nullptr, nullptr, "pcproperties", "pctimer",
                                            static_cast<const char*>(nullptr)));
}

TEST(PhysicalLayerTest, CreatesEntitiesWithClassesInOrderAndFindsThemByName) {
  EntityEnvironment env;
  csRef<iCelEntity> a = MakeEntity(env.pl, "alpha");
  csRef<iCelEntity> b = MakeEntity(env.pl, "beta");
  // Fatal, because the lines below call through both pointers.
  ASSERT_TRUE(a && b);
  EXPECT_EQ(env.pl->FindEntity("beta"), b);
  EXPECT_EQ(env.pl->FindEntity("Beta"), nullptr) << "names match exactly";
  EXPECT_EQ(env.pl->GetEntityCount(), 2u);
  // Index 0 is the entity made first, so the index follows the order of creation.
  EXPECT_EQ(env.pl->GetEntityByIndex(0), a);
  EXPECT_NE(a->GetID(), b->GetID());
  ASSERT_EQ(a->GetPropertyClassList()->GetCount(), 2u);
  EXPECT_STREQ(a->GetPropertyClassList()->Get(0)->GetName(), "pcproperties");
  EXPECT_STREQ(a->GetPropertyClassList()->Get(1)->GetName(), "pctimer");
  EXPECT_EQ(a->GetPropertyClassList()->Get(0)->GetEntity(), a);
}

TEST(PhysicalLayerTest, UnknownPropertyClassOrBehaviourGivesNoEntity) {
  EntityEnvironment env;
  csRef<iCelEntity> e(env.pl->CreateEntity("x", nullptr, nullptr, "pcnosuchthing",
                                           static_cast<const char*>(nullptr)));
  EXPECT_FALSE(e);
  // A failed creation must leave nothing behind: the half-made entity is not counted among those
  // in play.
  EXPECT_EQ(env.pl->GetEntityCount(), 0u);
}

TEST(PhysicalLayerTest, StringIdsAreStableAndExact) {
  EntityEnvironment env;
  csStringID a = env.pl->FetchStringID("pctimer_wakeup");
  EXPECT_EQ(env.pl->FetchStringID("pctimer_wakeup"), a);
  EXPECT_NE(env.pl->FetchStringID("Pctimer_wakeup"), a);
  EXPECT_STREQ(env.pl->FetchString(a), "pctimer_wakeup");
}

TEST(PhysicalLayerTest, RemovingTwiceIsHarmless) {
  EntityEnvironment env;
  // This reference keeps the object alive through both removals, so the second call gets a valid
  // pointer to an entity that is already out of play, and the class list can still be read
  // afterwards.
  csRef<iCelEntity> e = MakeEntity(env.pl, "gone");
  env.pl->RemoveEntity(e);
  env.pl->RemoveEntity(e);
  EXPECT_EQ(env.pl->GetEntityCount(), 0u);
  EXPECT_EQ(env.pl->FindEntity("gone"), nullptr);
  EXPECT_EQ(e->GetPropertyClassList()->GetCount(), 0u) << "a removed entity lets go of its classes";
}

TEST(PhysicalLayerTest, EntityRemovingItselfFromItsOwnTimerMessageIsSafe) {
  EntityEnvironment env;
  csRef<iCelEntity> e = MakeEntity(env.pl, "effect");
  auto* behaviour = new RecordingBehaviour;
  e->SetBehaviour(behaviour);
  // `new` starts with one reference and SetBehaviour takes another. Dropping the first leaves the
  // entity as the owner, so the raw pointer is good only while the entity keeps its behaviour.
  behaviour->DecRef();
  csWeakRef<iCelBehaviour> watch(behaviour);
  behaviour->onMessage = [&](const std::string& msg) {
    // The handler looks the entity up by name because the test gives up its own reference before
    // the frames run. Capturing `e` would find it null by then.
    if (msg == "pctimer_wakeup") env.pl->RemoveEntity(env.pl->FindEntity("effect"));
    // The behaviour is still usable here: removal waits for the delivery.
    EXPECT_TRUE(watch.IsValid());
  };
  csRef<iPcTimer> timer(celQueryPropertyClassEntity<iPcTimer>(e));
  timer->WakeUp(32, false);
  // Both local references go before the clock runs. Otherwise the test itself would keep the
  // entity and its behaviour alive and hide a removal that destroyed them in the middle of a
  // delivery.
  timer = nullptr;
  e = nullptr;
  env.Frames(3);
  EXPECT_EQ(env.pl->FindEntity("effect"), nullptr);
  EXPECT_FALSE(watch.IsValid()) << "the behaviour dies once the delivery returned";
}

TEST(PropertiesTest, LongsByNameAndIndex) {
  EntityEnvironment env;
  csRef<iCelEntity> e = MakeEntity(env.pl, "p");
  csRef<iPcProperties> props(celQueryPropertyClassEntity<iPcProperties>(e));
  props->SetProperty("status", 1L);
  props->SetProperty("score", 7L);
  // Setting an existing name overwrites its value and adds no entry, which is why the count below
  // is 2 after three calls.
  props->SetProperty("status", 2L);
  EXPECT_EQ(props->GetPropertyCount(), 2u);
  EXPECT_EQ(props->GetPropertyLong(props->GetPropertyIndex("status")), 2);
  EXPECT_EQ(props->GetPropertyLong(props->GetPropertyIndex("score")), 7);
  EXPECT_EQ(props->GetPropertyIndex("lives"), csArrayItemNotFound);
  EXPECT_EQ(props->GetPropertyLong(props->GetPropertyIndex("lives")), 0)
      << "reading a missing property by its not-found index gives 0";
}

// A case compares `frames` times 16 ms with `delay`. The name becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
struct TimerCase {
  const char* name;
  csTicks delay;
  bool repeat;
  int frames;  // of 16 ms
  // For the 2000 ms repeat, 500 frames are exactly 8000 ms, so the fourth wake-up falls on the
  // last frame and any drift would give 3. For the 10 ms repeat, 160 ms would hold 16 periods, yet
  // 10 are expected: at most one wake-up per frame.
  int expectedWakeups;
};

class TimerTest : public testing::TestWithParam<TimerCase> {};

// The clock moves only through Frames, in steps of 16 ms, so the expected counts are exact and do
// not depend on how fast the machine runs.
TEST_P(TimerTest, WakesUpByTheVirtualClock) {
  EntityEnvironment env(16);
  csRef<iCelEntity> e = MakeEntity(env.pl, "t");
  auto* behaviour = new RecordingBehaviour;
  e->SetBehaviour(behaviour);
  behaviour->DecRef();
  csRef<iPcTimer> timer(celQueryPropertyClassEntity<iPcTimer>(e));
  timer->WakeUp(GetParam().delay, GetParam().repeat);
  env.Frames(GetParam().frames);
  EXPECT_EQ(behaviour->Count("pctimer_wakeup"), GetParam().expectedWakeups);
}

INSTANTIATE_TEST_SUITE_P(
    Delays, TimerTest,
    testing::Values(TimerCase{"OneShotNotYetDue", 500, false, 31, 0},      // 496 ms
                    TimerCase{"OneShotDue", 500, false, 32, 1},            // 512 ms
                    TimerCase{"OneShotFiresOnce", 500, false, 200, 1},     // 3.2 s
                    TimerCase{"RepeatingKeepsPhase", 2000, true, 500, 4},  // 8 s
                    TimerCase{"RepeatingFasterThanFrames", 10, true, 10, 10}),
    [](const testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

TEST(TimerTest, ASecondWakeUpReplacesTheFirst) {
  EntityEnvironment env(16);
  csRef<iCelEntity> e = MakeEntity(env.pl, "t");
  auto* behaviour = new RecordingBehaviour;
  e->SetBehaviour(behaviour);
  behaviour->DecRef();
  csRef<iPcTimer> timer(celQueryPropertyClassEntity<iPcTimer>(e));
  timer->WakeUp(500, false);
  env.Frames(20);  // 320 ms
  timer->WakeUp(500, false);
  env.Frames(20);  // 640 ms: the first would have fired
  EXPECT_EQ(behaviour->Count("pctimer_wakeup"), 0);
  // The second wake-up was set at 320 ms and is due at 820. These 12 frames bring the clock from
  // 640 to 832 ms, just past it.
  env.Frames(12);
  EXPECT_EQ(behaviour->Count("pctimer_wakeup"), 1);
}

TEST(TimerTest, WakeUpFrameSendsOneMessageEveryFrame) {
  EntityEnvironment env;
  csRef<iCelEntity> e = MakeEntity(env.pl, "t");
  auto* behaviour = new RecordingBehaviour;
  e->SetBehaviour(behaviour);
  behaviour->DecRef();
  csRef<iPcTimer> timer(celQueryPropertyClassEntity<iPcTimer>(e));
  timer->WakeUpFrame(CEL_EVENT_PRE);
  // Asking twice must not double the messages: five frames still give five.
  timer->WakeUpFrame(CEL_EVENT_PRE);
  env.Frames(5);
  EXPECT_EQ(behaviour->Count("pctimer_wakeupframe"), 5);
  // Clear ends the per-frame messages, so the count stays at 5 through the next five frames.
  timer->Clear();
  env.Frames(5);
  EXPECT_EQ(behaviour->Count("pctimer_wakeupframe"), 5);
}

}  // namespace
