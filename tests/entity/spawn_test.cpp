// "pcspawn": entities on a timer by the virtual clock, a limit, and the
// message to its own behaviour after each.
#include "entity/api/pc/spawn.h"

#include <cstdlib>

#include "support/entity_env.h"

namespace {

// A spawner entity whose behaviour records "pcspawn_newentity" together
// with the name and the frame of the newest entity.
struct Spawner {
  // The handler captures `this`, so a Spawner must stay where it was built and not be copied or
  // moved while its entity can still receive messages.
  explicit Spawner(EntityEnvironment& env) : env(env) {
    entity = csRef<iCelEntity>(env.pl->CreateEntity("spawner", nullptr, nullptr, "pcspawn",
                                                    static_cast<const char*>(nullptr)));
    behaviour = new RecordingBehaviour;
    entity->SetBehaviour(behaviour);
    behaviour->DecRef();
    spawn = celQueryPropertyClassEntity<iPcSpawn>(entity);
    behaviour->onMessage = [this](const std::string& msg) {
      if (msg != "pcspawn_newentity") return;
      // Takes the last index as the newest entity. This relies on new entities being added at the
      // end and on the message being sent after the entity is in play, but before another is made.
      iCelEntity* newest = this->env.pl->GetEntityByIndex(this->env.pl->GetEntityCount() - 1);
      names.emplace_back(newest->GetName());
      classes.push_back(newest->GetPropertyClassList()->GetCount());
      times.push_back(this->env.clock->GetCurrentTicks());
    };
  }
  // A reference, so the environment must be declared before the Spawner and outlive it.
  EntityEnvironment& env;
  csRef<iCelEntity> entity;
  // Owned by the entity after the DecRef in the constructor, so it is good only while the entity
  // keeps it.
  RecordingBehaviour* behaviour;
  csRef<iPcSpawn> spawn;
  std::vector<std::string> names;
  std::vector<size_t> classes;
  std::vector<csTicks> times;
};

TEST(SpawnTest, MakesEntitiesBetweenTheDelaysUpToTheLimit) {
  EntityEnvironment env(10);
  Spawner s(env);
  s.spawn->AddEntityType(100.0f, "spawn", nullptr, nullptr, nullptr, nullptr, "pcmesh", "pctimer",
                         static_cast<const char*>(nullptr));
  s.spawn->SetTiming(true, false, 3000, 4000);
  s.spawn->InhibitCount(5);
  // Taken before any frame runs, so the wait for the first entity is measured like the later gaps.
  csTicks start = env.clock->GetCurrentTicks();
  // Five gaps of at most 4010 ms end by about 20 s, which leaves the second half of the run to
  // show that nothing follows the limit.
  env.Frames(4000);  // 40 s
  ASSERT_EQ(s.times.size(), 5u) << "none after the limit";
  EXPECT_EQ(s.spawn->GetSpawnedCount(), 5);
  csTicks previous = start;
  std::vector<csTicks> gaps;
  for (size_t i = 0; i < s.times.size(); ++i) {
    csTicks gap = s.times[i] - previous;
    gaps.push_back(gap);
    EXPECT_GE(gap, 3000u);
    // A delay can run out between two frames and is noticed at the next one, so a gap may be up to
    // one 10 ms frame longer than the maximum.
    EXPECT_LE(gap, 4000u + 10u);
    EXPECT_EQ(s.names[i], "spawn") << "the name as given, nothing appended";
    EXPECT_EQ(s.classes[i], 2u);
    previous = s.times[i];
  }
  EXPECT_NE(*std::min_element(gaps.begin(), gaps.end()),
            *std::max_element(gaps.begin(), gaps.end()))
      << "the delays are drawn, not fixed";
  // The five spawned entities and the spawner itself.
  EXPECT_EQ(env.pl->GetEntityCount(), 6u);
}

TEST(SpawnTest, LeavesTheCLibraryGeneratorAlone) {
  std::srand(7);
  int expected[3] = {std::rand(), std::rand(), std::rand()};
  // Seeding again rewinds the sequence, so any call to rand() while the spawner runs would shift
  // the three numbers compared at the end.
  std::srand(7);
  EntityEnvironment env(50);
  Spawner s(env);
  s.spawn->AddEntityType(100.0f, "spawn", nullptr, nullptr, nullptr, nullptr,
                         static_cast<const char*>(nullptr));
  s.spawn->SetTiming(true, true, 100, 900);
  env.Frames(200);
  // Makes sure that the spawner really worked through several delays. Without it, an idle spawner
  // would pass.
  EXPECT_GT(s.times.size(), 5u);
  for (int e : expected) EXPECT_EQ(std::rand(), e);
}

TEST(SpawnTest, UnknownPropertyClassMakesNothingAndNoMessage) {
  EntityEnvironment env(50);
  Spawner s(env);
  s.spawn->AddEntityType(100.0f, "spawn", nullptr, nullptr, nullptr, nullptr, "pcnosuchthing",
                         static_cast<const char*>(nullptr));
  s.spawn->SetTiming(false, false, 100, 100);
  // 500 ms is five times the delay, so the spawner has had its chance and the one entity left is
  // the spawner.
  env.Frames(10);
  EXPECT_TRUE(s.times.empty());
  EXPECT_EQ(env.pl->GetEntityCount(), 1u);
}

TEST(SpawnTest, DisabledSpawnerWaitsAndOneShotTimingMakesOne) {
  EntityEnvironment env(50);
  Spawner s(env);
  s.spawn->AddEntityType(100.0f, "spawn", nullptr, nullptr, nullptr, nullptr,
                         static_cast<const char*>(nullptr));
  s.spawn->SetTiming(false, false, 200, 200);
  s.spawn->SetEnabled(false);
  // 1 s is five times the 200 ms delay, so only being disabled explains the silence. The same span
  // after enabling gives one entity and not five.
  env.Frames(20);
  EXPECT_TRUE(s.times.empty());
  s.spawn->SetEnabled(true);
  env.Frames(20);
  EXPECT_EQ(s.times.size(), 1u) << "without repeat, one entity";
}

}  // namespace
