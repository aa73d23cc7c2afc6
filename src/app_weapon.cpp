// The player's projectile: one "weapon" entity a game, parked out of sight
// until the first shot.
#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "src/app.h"

namespace {

constexpr const char* kModelDir = "/this/model";
constexpr const char* kFactory = "partSphere";
constexpr const char* kFile = "fire";
constexpr const char* kSectorName = "Scene";
const csVector3 kParked(0, -100, 0);
// Four units a second straight ahead.
const csVector3 kVelocity(0, 0, -4);

}  // namespace

// Runs after LoadLevel and CreatePlayer, since the sector is looked up by name among those the
// engine has already loaded.
bool MainApp::CreateWeapon() {
  csRef<iCelEntity> weapon(physicalLayer->CreateEntity("weapon", behaviourLayer, "weapon_behave",
                                                       "pcmesh", "pclinearmovement", "pctimer",
                                                       static_cast<const char*>(nullptr)));
  if (!weapon) return ReportError("Error creating weapon entity!");

  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(weapon));
  mesh->SetPath(kModelDir);
  mesh->SetMesh(kFactory, kFile);
  // Must come before the rest: a null mesh is the only sign that the model did not load.
  if (!mesh->GetMesh()) return ReportError("Error loading model!");

  iSector* sector = engine->FindSector(kSectorName);
  csRef<iPcLinearMovement> movement(celQueryPropertyClassEntity<iPcLinearMovement>(weapon));
  movement->SetPosition(kParked, 0, sector);
  movement->SetVelocity(kVelocity);
  // Being parked a hundred units down is not relied on alone; the mesh is also hidden, so whatever
  // fires the shot has to show it again.
  mesh->Hide();
  return true;
}
