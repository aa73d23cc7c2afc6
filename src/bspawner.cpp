/*
 * Fits out newly spawned enemies and brings hidden ones back into play. A pcspawn_newentity
 * message makes SetUpNewEnemy find the entity by its temporary name, rename it and give it a
 * model, movement, a collider and a repeating timer. A pctimer_wakeup message makes Recycle look
 * for a hidden enemy and show it again. Both use PlaceAtSpawnPoint, which needs the sector from
 * the "level" entity's region.
 */
#include "src/bspawner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/api/collide.h"
#include "engine/api/scene.h"
#include "entity/api/pc/actormove.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pc/region.h"
#include "entity/api/pc/timer.h"

namespace {

// The name a new entity arrives with. Renaming it at once frees the name, so the next lookup finds
// the next arrival.
constexpr const char* kNewName = "spawn";
constexpr const char* kEnemyName = "bad2";
constexpr const char* kModelDir = "/this/model";
constexpr const char* kModelFactory = "ant";
constexpr const char* kModelFile = "ant.cfg";
constexpr const char* kSectorName = "Scene";
const csVector3 kBody(0.5f, 0.25f, 0.5f);
const csVector3 kLegs(0.5f, 0.25f, 0.5f);
const csVector3 kShift(0, 0, 0);
constexpr float kWalkSpeed = 3.0f;
constexpr csTicks kTickMs = 500;
// Just under a full turn: facing −Z, like a rotation of 0.
constexpr float kSpawnYRotation = 6.28f;
const csBox3 kColliderBox(-0.5f, 0, -0.5f, 0.5f, 0.5f, 0.5f);
// PlaceAtSpawnPoint picks with rand() % 4, so that 4 must change with the number of points here. A
// draw of 7 gives index 3, the last point.
const csVector3 kSpawnPoints[] = {
    {97, -20, 97},
    {-105, -20, 88},
    {-105, -10, -110},
    {110, 5, -110},
};

}  // namespace

BehaviourSpawner::BehaviourSpawner(iCelEntity* entity, BehaviourLayer* behaviourLayer,
                                   iCelPlLayer* physicalLayer)
    : BehaviourCommon(entity, behaviourLayer, physicalLayer) {
  id_pctimer_wakeup = physicalLayer->FetchStringID("pctimer_wakeup");
  id_pcspawn_newentity = physicalLayer->FetchStringID("pcspawn_newentity");
}

BehaviourSpawner::~BehaviourSpawner() = default;

const char* BehaviourSpawner::GetName() const { return "Spawner_behave"; }

bool BehaviourSpawner::SendMessage(csStringID msg_id, iCelPropertyClass* pc, celData& ret,
                                   iCelParameterBlock* params, va_list arg) {
  if (msg_id == id_pcspawn_newentity) {
    SetUpNewEnemy();
    return true;
  }
  if (msg_id == id_pctimer_wakeup) {
    Recycle();
    return true;
  }
  return BehaviourCommon::SendMessage(msg_id, pc, ret, params, arg);
}

// Null when there is no region or it has no such sector; PlaceAtSpawnPoint checks for that.
iSector* BehaviourSpawner::SceneSector() {
  iCelEntity* level = physicalLayer->FindEntity("level");
  csRef<iPcRegion> region(celQueryPropertyClassEntity<iPcRegion>(level));
  return region ? region->FindSector(kSectorName) : nullptr;
}

// False means that the sector was not found and the enemy has not been moved.
bool BehaviourSpawner::PlaceAtSpawnPoint(iCelEntity* enemy) {
  iSector* sector = SceneSector();
  if (!sector) return false;
  const csVector3& point = kSpawnPoints[std::rand() % 4];
  csRef<iPcLinearMovement> movement(celQueryPropertyClassEntity<iPcLinearMovement>(enemy));
  if (movement) movement->SetPosition(point, kSpawnYRotation, sector);
  return true;
}

void BehaviourSpawner::SetUpNewEnemy() {
  iCelEntity* enemy = physicalLayer->FindEntity(kNewName);
  if (!enemy) return;
  enemy->SetName(kEnemyName);

  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(enemy));
  if (mesh) {
    mesh->SetPath(kModelDir);
    mesh->SetMesh(kModelFactory, kModelFile);
  }
  iMeshWrapper* wrapper = mesh ? mesh->GetMesh() : nullptr;
  if (!wrapper) std::printf("Error loading model!");

  // Must come before PlaceAtSpawnPoint, which moves the enemy through this property class.
  physicalLayer->CreatePropertyClass(enemy, "pclinearmovement");
  csRef<iPcLinearMovement> movement(celQueryPropertyClassEntity<iPcLinearMovement>(enemy));
  if (movement) movement->InitCD(kBody, kLegs, kShift, nullptr);
  PlaceAtSpawnPoint(enemy);

  physicalLayer->CreatePropertyClass(enemy, "pcactormove");
  csRef<iPcActorMove> actorMove(celQueryPropertyClassEntity<iPcActorMove>(enemy));
  if (actorMove) {
    actorMove->SetMovementSpeed(kWalkSpeed);
    // Walking starts now; the first tick comes half a second later.
    actorMove->Forward(true);
  }

  // An enemy without a model has nothing to hang a collider on.
  csRef<iCollideSystem> collideSystem(
      csQueryRegistry<iCollideSystem>(physicalLayer->GetObjectRegistry()));
  if (wrapper && collideSystem) {
    csRef<csPolygonMeshBox> box(csPtr<csPolygonMeshBox>(new csPolygonMeshBox(kColliderBox)));
    csRef<csColliderWrapper> collider(csPtr<csColliderWrapper>(
        new csColliderWrapper(wrapper->QueryObject(), collideSystem, box)));
  }

  physicalLayer->CreatePropertyClass(enemy, "pctimer");
  csRef<iPcTimer> timer(celQueryPropertyClassEntity<iPcTimer>(enemy));
  // True makes the timer repeat, so the enemy's own behaviour gets about two ticks a second.
  if (timer) timer->WakeUp(kTickMs, true);
}

void BehaviourSpawner::Recycle() {
  // The count can be read once because the loop neither adds nor removes entities.
  for (size_t i = 0, n = physicalLayer->GetEntityCount(); i < n; ++i) {
    iCelEntity* candidate = physicalLayer->GetEntityByIndex(i);
    const char* name = candidate->GetName();
    if (!name || std::strcmp(name, kEnemyName) != 0) continue;
    csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(candidate));
    // Hidden means out of play and free for reuse; visible enemies are left alone.
    if (!mesh || mesh->IsVisible()) continue;
    // Moved first, then shown, so it does not reappear where it vanished. If there is no sector it
    // stays hidden, and a later tick tries again.
    if (PlaceAtSpawnPoint(candidate)) mesh->Show();
    return;  // one a tick
  }
}
