// What the fight tests share: stand-in entities placed around the
// character, and reading where entities are.
#pragma once

#include <string>
#include <vector>

#include "entity/api/pc/actormove.h"
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pc/timer.h"
#include "game_harness.h"
#include "src/effects.h"

// Frames of a new game: the menu asks for it, the level stands, and the
// character has settled on the ground.
constexpr unsigned long kAskForGame = 2;
constexpr unsigned long kSettled = 30;

inline iPcMesh* MeshOf(iCelEntity* entity) {
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(entity));
  return mesh;  // the entity keeps it
}

inline csVector3 WorldPosition(iCelEntity* entity) {
  return WorldPointOf(MeshOf(entity), csVector3(0, 0, 0));
}

inline bool IsShown(iCelEntity* entity) {
  iPcMesh* mesh = MeshOf(entity);
  return mesh && mesh->IsVisible();
}

inline iSector* PlayerSector(MainAppTestAccess& app) {
  return SectorOf(MeshOf(app.PlayerEntity()));
}

// The character's own point `local` in world coordinates.
inline csVector3 AtPlayer(MainAppTestAccess& app, const csVector3& local) {
  return WorldPointOf(MeshOf(app.PlayerEntity()), local);
}

// A stand-in with a position only (an empty mesh) and no behaviour.
inline iCelEntity* PlaceDummy(MainAppTestAccess& app, const char* name, const csVector3& pos) {
  csRef<iCelEntity> e(app.PhysicalLayer()->CreateEntity(
      name, nullptr, nullptr, "pcmesh", "pclinearmovement", static_cast<const char*>(nullptr)));
  if (!e) return nullptr;
  MeshOf(e)->CreateEmptyThing();
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(e));
  move->SetPosition(pos, 0, PlayerSector(app));
  return e;
}

inline std::vector<iCelEntity*> EntitiesNamed(MainAppTestAccess& app, const char* name) {
  std::vector<iCelEntity*> found;
  iCelPlLayer* pl = app.PhysicalLayer();
  for (size_t i = 0; i < pl->GetEntityCount(); ++i)
    if (std::string(pl->GetEntityByIndex(i)->GetName()) == name)
      found.push_back(pl->GetEntityByIndex(i));
  return found;
}

inline float HorizontalDistance(const csVector3& a, const csVector3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Presses and releases a key over two frames: call on consecutive frames.
inline void Tap(MainAppTestAccess& app, int key, unsigned long frame, unsigned long at) {
  if (frame == at) app.Key(key, true);
  if (frame == at + 1) app.Key(key, false);
}
