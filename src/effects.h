// Short-lived effect entities (explosions, an enemy's spit and its acid),
// made by one recipe, and the way every kill puts an entity out of play.
#pragma once

#include "engine/api/math.h"
#include "entity/api/pc/mesh.h"
#include "entity/api/pl.h"

struct iSector;

// What a creator asks of the recipe.
struct EffectRecipe {
  const char* name;
  // A particle factory and the file in the model folder that holds it, or
  // both null for an empty mesh (a position only).
  const char* factory = nullptr;
  const char* file = nullptr;
  csVector3 position;
  float yRotation = 0;
  iSector* sector = nullptr;
  // Followed instead of moving on its own; may be null.
  iPcMesh* anchor = nullptr;
  // In the entity's own frame; only when `hasVelocity`.
  bool hasVelocity = false;
  csVector3 velocity;
  // Printed when the entity cannot be made.
  const char* creationError;
};

// Makes the effect entity with the "shoot_behave" behaviour; it removes
// itself when its timer fires 5000 ms later. Prints the creator's error
// and returns null when the entity cannot be made, and prints "Error
// loading model!" (and goes on) when it got no mesh. The physical layer
// owns the entity; the result is borrowed.
iCelEntity* CreateEffect(iCelPlLayer* physicalLayer, iCelBlLayer* behaviourLayer,
                         const EffectRecipe& effect);

// The world point of `local` in the frame of `mesh`'s movable; the origin
// when the entity has no mesh.
csVector3 WorldPointOf(iPcMesh* mesh, const csVector3& local);

// The first sector of the mesh's movable, or null.
iSector* SectorOf(iPcMesh* mesh);

// Whether `entity` has exactly the name `name` (names are case-sensitive).
bool IsNamed(iCelEntity* entity, const char* name);

// Kills by hiding: moves the entity's mesh 100 units down its own Y axis
// into `sector` and hides it. Searches no longer find it.
void PutOutOfPlay(iCelEntity* entity, iSector* sector);
