/*
 * Builds effect entities from a recipe and gives the mesh helpers that hits and the HUD share.
 * CreateEffect settles the look first, then the place, the timer and the velocity. The helpers
 * accept an entity without a mesh and answer with the origin, null or no move.
 */
#include "src/effects.h"

#include <cstdio>
#include <cstring>

#include "engine/api/scene.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/timer.h"

namespace {

constexpr const char* kModelDir = "/this/model";
constexpr const char* kEffectBehaviour = "shoot_behave";
constexpr csTicks kEffectLifeMs = 5000;
const csVector3 kOutOfPlay(0, -100, 0);

}  // namespace

iCelEntity* CreateEffect(iCelPlLayer* physicalLayer, iCelBlLayer* behaviourLayer,
                         const EffectRecipe& effect) {
  csRef<iCelEntity> entity(physicalLayer->CreateEntity(
      effect.name, behaviourLayer, kEffectBehaviour, "pcmesh", "pclinearmovement", "pctimer",
      static_cast<const char*>(nullptr)));
  if (!entity) {
    std::printf("%s", effect.creationError);
    return nullptr;
  }

  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(entity));
  // The file decides: a factory name without a file is ignored and gives an empty mesh.
  if (effect.file) {
    mesh->SetPath(kModelDir);
    mesh->SetMesh(effect.factory, effect.file);
  } else {
    mesh->CreateEmptyThing();
  }
  if (!mesh->GetMesh()) std::printf("Error loading model!");

  csRef<iPcLinearMovement> movement(celQueryPropertyClassEntity<iPcLinearMovement>(entity));
  movement->SetPosition(effect.position, effect.yRotation, effect.sector);
  if (effect.anchor) movement->SetAnchor(effect.anchor);

  csRef<iPcTimer> timer(celQueryPropertyClassEntity<iPcTimer>(entity));
  timer->WakeUp(kEffectLifeMs, true);
  if (effect.hasVelocity) movement->SetVelocity(effect.velocity);
  return entity;  // the physical layer keeps it
}

csVector3 WorldPointOf(iPcMesh* mesh, const csVector3& local) {
  iMeshWrapper* wrapper = mesh ? mesh->GetMesh() : nullptr;
  if (!wrapper) return csVector3(0, 0, 0);
  return wrapper->GetMovable()->GetTransform().This2Other(local);
}

iSector* SectorOf(iPcMesh* mesh) {
  iMeshWrapper* wrapper = mesh ? mesh->GetMesh() : nullptr;
  if (!wrapper) return nullptr;
  const auto& sectors = wrapper->GetMovable()->GetSectors();
  return sectors.empty() ? nullptr : sectors.front();
}

void PutOutOfPlay(iCelEntity* entity, iSector* sector) {
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(entity));
  if (!mesh) return;
  // The offset is in the mesh's own frame: an unturned mesh at (3, 2, 5) goes to (3, -98, 5), a
  // tilted one elsewhere. Hiding follows even when there is no mesh to move.
  if (mesh->GetMesh()) mesh->MoveMesh(sector, WorldPointOf(mesh, kOutOfPlay));
  mesh->Hide();
}

bool IsNamed(iCelEntity* entity, const char* name) {
  // A null entity and an entity without a name match nothing.
  const char* own = entity ? entity->GetName() : nullptr;
  return own && std::strcmp(own, name) == 0;
}
