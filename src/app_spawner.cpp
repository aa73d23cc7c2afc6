// The enemy spawner: brings up to fifteen enemies into the level and brings
// killed ones back (its behaviour finishes and recycles them).
#include "entity/api/pc/mesh.h"
#include "entity/api/pc/spawn.h"
#include "entity/api/pc/timer.h"
#include "src/app.h"

namespace {

constexpr float kChance = 100.0f;
constexpr csTicks kMinDelayMs = 3000;
constexpr csTicks kMaxDelayMs = 4000;
constexpr int kMaxEnemies = 15;
constexpr csTicks kRecycleMs = 2000;

}  // namespace

// The spawner is not kept in a member; it goes with the other entities when PreProcessFrame calls
// RemoveEntities on a change of world.
bool MainApp::CreateBad() {
  csRef<iCelEntity> spawner(physicalLayer->CreateEntity(
      "spawner", behaviourLayer, "spawn_behave", "pcmesh", "pclinearmovement", "pcspawn", "pctimer",
      static_cast<const char*>(nullptr)));
  if (!spawner) return ReportError("Error creating bad entity!");

  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(spawner));
  mesh->CreateEmptyThing();

  csRef<iPcSpawn> spawn(celQueryPropertyClassEntity<iPcSpawn>(spawner));
  // With a single type there is nothing for the chance to choose between.
  spawn->AddEntityType(kChance, "spawn", behaviourLayer, "bad_behave", nullptr, nullptr, "pcmesh",
                       static_cast<const char*>(nullptr));
  // Spawning repeats with 3 to 4 seconds between enemies, so reaching the limit of fifteen takes
  // roughly 45 to 60 seconds.
  spawn->SetTiming(true, false, kMinDelayMs, kMaxDelayMs);
  spawn->InhibitCount(kMaxEnemies);

  csRef<iPcTimer> timer(celQueryPropertyClassEntity<iPcTimer>(spawner));
  timer->WakeUp(kRecycleMs, true);
  return true;
}
